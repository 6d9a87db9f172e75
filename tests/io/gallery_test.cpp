// The gallery (every filter's first use and presets, as `make demo` draws them) in PNG against
// the truth: each path's coverage drawn by cairo at 16 times the resolution and averaged over
// each pixel's samples, its paint composited with that coverage path by path (as every path is
// antialiased on its own: where two paths share a pixel, neither knows the other's edge). No
// pixel may be more than 48 levels off in a channel, over white.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/paint.h"
#include "io/png_encode.h"

namespace kelvo::io {
namespace {

// kFine is the supersampling factor on each axis, so each output pixel's coverage is averaged from
// 16 × 16 = 256 samples. kWorst is the largest difference allowed in any 0–255 channel once both
// images are put over white.
constexpr int kFine = 16, kWorst = 48;
// Both renderers draw at 36 dpi; document units are mapped to pixels by kDpi / 72, which makes one
// unit half a pixel.
constexpr double kDpi = 36;
// The command-line binary that the build places in the build directory. The test asserts that it
// exists before it runs any card.
const std::string kKelvo = std::string(KELVO_BUILD_DIR) + "/kelvo";

// Runs the command through the shell and collects its standard output in 4096-byte reads. If popen
// fails, the result is an empty string, and the caller then sees no lines.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// One gallery entry: a label for failure traces and the arguments passed after `kelvo run`.
struct Card {
    std::string name, arguments;
};

// The demo's cards: each filter's first use, then its presets by number.
std::vector<Card> cards() {
    std::vector<Card> all;
    const std::string demo = std::string(KELVO_SOURCE_DIR) + "/tools/demo/";
    // Only quadrel and chromble get an input SVG with everything selected. The other three filters
    // run without an input document.
    for (std::string filter : {"tessivo", "ravelo", "quadrel", "volutia", "chromble"}) {
        std::string input = filter == "quadrel"    ? " --in " + demo + "area.svg --select all"
                            : filter == "chromble" ? " --in " + demo + "colours.svg --select all"
                                                   : "";
        all.push_back({filter + " first use", filter + input + " --seed 1 --fit-page"});
        std::string presets = output(kKelvo + " describe " + filter + " --presets");
        int index = 0;
        // Splits the describe output on newlines, and index counts lines from 0. A last line that
        // has no trailing newline is never reached. Each preset's line number serves as both its
        // --preset number and its seed; for example, the third line (index 2) gives `--seed 2
        // --preset 2`.
        for (std::size_t at = 0, end; (end = presets.find('\n', at)) != std::string::npos; at = end + 1, ++index) {
            if (index == 0) continue;  // Reset
            std::string name = presets.substr(at, end - at), lower = name;
            // The name is lowercased so that "No Fill", "no fill" and any other casing all select
            // `--fill none`.
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            std::string style = lower.find("no fill") != std::string::npos ? " --fill none" : "";
            all.push_back({filter + " " + name, filter + input + " --seed " + std::to_string(index) + " --preset " +
                                                    std::to_string(index) + style + " --fit-page"});
        }
    }
    return all;
}

// Indexed by art.blendMode & 15, so blend mode 0 is plain OVER, and any value above 15 wraps
// around into this table.
constexpr cairo_operator_t kOperators[16] = {
    CAIRO_OPERATOR_OVER,       CAIRO_OPERATOR_MULTIPLY,    CAIRO_OPERATOR_SCREEN,         CAIRO_OPERATOR_OVERLAY,
    CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_COLOR_DODGE,    CAIRO_OPERATOR_COLOR_BURN,
    CAIRO_OPERATOR_DARKEN,     CAIRO_OPERATOR_LIGHTEN,     CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
    CAIRO_OPERATOR_HSL_HUE,    CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY};

// The document drawn plainly with cairo: every path, its fill then its stroke, each through a
// mask of its exact coverage; opacity and blending through groups.
class Truth {
public:
    // The constructor expects cr already scaled from document units to pixels by `scale`. Width
    // and height bound the pixel regions that covered() will draw. The document is held by
    // reference, so it must outlive this object.
    Truth(const doc::Document& document, cairo_t* cr, double scale, int width, int height)
        : document_(document), cr_(cr), scale_(scale), width_(width), height_(height) {}

    void draw(const doc::Art& art) {
        if (art.hidden || art.opacity <= 0) return;
        // Only translucent or blended art is drawn into a group, so that its whole content is
        // composited once with its opacity and operator. Plain art draws straight onto the target.
        bool group = art.opacity < 1 || art.blendMode != 0;
        if (group) cairo_push_group(cr_);
        switch (art.kind) {
            case doc::ArtKind::path:
                if (!art.guide) paint(art.style, art.extras().dash, [&] { trace(art.segments, art.closed); });
                break;
            case doc::ArtKind::compound: {
                // A compound is painted with its first child's style and dash. All of its
                // non-guide children are traced into one path, so their subpaths share a single
                // fill rule, for example a hole cut by even-odd.
                const doc::Art* first = art.children.size() ? document_.find(*art.children.begin()) : nullptr;
                if (first)
                    paint(first->style, first->extras().dash, [&] {
                        for (doc::ArtId id : art.children)
                            if (const doc::Art* child = document_.find(id); child && !child->guide) trace(child->segments, child->closed);
                    });
                break;
            }
            case doc::ArtKind::group:
            case doc::ArtKind::layer:
                for (doc::ArtId id : art.children)
                    if (const doc::Art* child = document_.find(id)) draw(*child);
                break;
            default:
                // Kinds other than path, compound, group and layer draw whatever paths the
                // document reports as shown for this art's id, each with that path's own style.
                for (const auto& shown : document_.shownPaths(art.id))
                    if (!shown.art->guide) paint(shown.art->style, shown.art->extras().dash, [&] { trace(shown.segments, shown.closed); });
        }
        if (group) {
            cairo_pop_group_to_source(cr_);
            cairo_set_operator(cr_, kOperators[art.blendMode & 15]);
            cairo_paint_with_alpha(cr_, art.opacity);
            // The operator is reset so that the siblings drawn after this group go back to OVER.
            cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        }
    }

private:
    // Traces into whatever cr_ currently is. covered() swaps cr_ out temporarily, so the same
    // trace closure can draw into its measuring and fine contexts.
    template <class Segments>
    void trace(const Segments& segments, bool closed) { trace(cr_, segments, closed); }

    template <class Segments>
    void trace(cairo_t* cr_, const Segments& segments, bool closed) {
        // The document's y runs upward, so each y is flipped against the page height. Every
        // segment after the first is a cubic from the previous segment's out handle, through this
        // segment's in handle, to its anchor.
        double height = document_.height();
        bool first = true;
        doc::Segment previous{}, start{};
        for (const doc::Segment& s : segments) {
            if (first) cairo_move_to(cr_, s.anchor.x, height - s.anchor.y), start = s;
            else cairo_curve_to(cr_, previous.out.x, height - previous.out.y, s.in.x, height - s.in.y, s.anchor.x, height - s.anchor.y);
            previous = s, first = false;
        }
        // A closed path gets one more cubic back to the first anchor, using that anchor's in
        // handle. An empty segment list traces nothing, even when it is marked closed.
        if (closed && !first) {
            cairo_curve_to(cr_, previous.out.x, height - previous.out.y, start.in.x, height - start.in.y, start.anchor.x,
                           height - start.anchor.y);
            cairo_close_path(cr_);
        }
    }

    template <class Trace>
    void paint(const doc::PathStyle& style, const std::optional<doc::Dash>& dash, Trace trace) {
        if (style.fillPaint && style.fill.kind != doc::kNone)
            covered(style.fill, trace, [&](cairo_t* cr) {
                cairo_set_fill_rule(cr, style.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                cairo_fill(cr);
            });
        if (style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0)
            covered(style.stroke, trace, [&](cairo_t* cr) {
                cairo_set_line_width(cr, style.strokeWidth);
                // Out-of-range cap and join values are clamped into cairo's three enum values, and
                // the miter limit is kept at 1 or more.
                cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(std::clamp(style.lineCap, 0, 2)));
                cairo_set_line_join(cr, static_cast<cairo_line_join_t>(std::clamp(style.lineJoin, 0, 2)));
                cairo_set_miter_limit(cr, std::max(1.0f, style.miterLimit));
                std::vector<double> lengths;
                if (dash) lengths.assign(dash->lengths.begin(), dash->lengths.end());
                // Without a dash, a zero-length array turns dashing off, which gives a solid
                // stroke.
                cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()), dash ? dash->offset : 0);
                cairo_stroke(cr);
            });
    }

    // `colour` through the coverage `draw` gives the path `trace` makes: drawn at kFine times
    // the size over the pixels it can touch, averaged down to one value a pixel.
    template <class Trace, class Draw>
    void covered(const doc::Colour& colour, Trace trace, Draw draw) {
        constexpr int margin = 4;
        // Measures the path on a throwaway 1×1 surface. Its user space is scaled but not
        // translated, so the extents come back in document units and are multiplied by scale_ to
        // get pixels.
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* measure = cairo_create(probe);
        cairo_scale(measure, scale_, scale_);
        std::swap(cr_, measure);
        trace();
        std::swap(cr_, measure);
        double x0, y0, x1, y1;
        cairo_path_extents(measure, &x0, &y0, &x1, &y1);
        cairo_destroy(measure);
        cairo_surface_destroy(probe);
        // Path extents do not include stroke width, so 22 pixels of slack are added on every side.
        // For example, x0 = 10 units gives 5 − 22 = −17, minus the margin is −21, which is clamped
        // to 0.
        double reach = 2 * (1 + 10);  // strokes: generous
        int left = std::max(0, static_cast<int>(std::floor(x0 * scale_ - reach)) - margin);
        int top = std::max(0, static_cast<int>(std::floor(y0 * scale_ - reach)) - margin);
        int right = std::min(width_, static_cast<int>(std::ceil(x1 * scale_ + reach)) + margin);
        int bottom = std::min(height_, static_cast<int>(std::ceil(y1 * scale_ + reach)) + margin);
        // A path lying wholly outside the image paints nothing.
        if (right <= left || bottom <= top) return;
        int w = right - left, h = bottom - top;
        cairo_surface_t* fine = cairo_image_surface_create(CAIRO_FORMAT_A8, w * kFine, h * kFine);
        cairo_t* cr = cairo_create(fine);
        // Applied in this order, a document point p lands at 16·(scale·p − (left, top)) in the
        // fine surface. That keeps each block of 16 × 16 fine pixels aligned to one output pixel.
        cairo_scale(cr, kFine, kFine);
        cairo_translate(cr, -left, -top);
        cairo_scale(cr, scale_, scale_);
        // The curve-flattening tolerance is in fine pixels, so the flattening error stays far
        // below one output pixel.
        cairo_set_tolerance(cr, 0.02);
        std::swap(cr_, cr);
        trace();
        std::swap(cr_, cr);
        // A new context's source is opaque black, so filling or stroking the A8 surface writes
        // pure coverage.
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(fine);
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        const auto* from = cairo_image_surface_get_data(fine);
        auto* to = cairo_image_surface_get_data(mask);
        int fromStride = cairo_image_surface_get_stride(fine), toStride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int v = 0; v < kFine; ++v)
                    for (int u = 0; u < kFine; ++u) sum += from[(y * kFine + v) * fromStride + x * kFine + u];
                // This is a box filter with rounding. For example, 128 fully covered samples give
                // a sum of 32640; (32640 + 128) / 256 = 128.
                to[y * toStride + x] = static_cast<std::uint8_t>((sum + kFine * kFine / 2) / (kFine * kFine));
            }
        // The mask was written directly through its data pointer, so cairo has to be told before
        // the mask is used as a source.
        cairo_surface_mark_dirty(mask);
        cairo_surface_destroy(fine);
        Rgb rgb = displayRgb(colour, document_);
        cairo_save(cr_);
        // The identity matrix makes left and top device-pixel offsets for the mask. The saved
        // matrix, restored after the mask, keeps cr_'s scale for the tracing that follows.
        cairo_identity_matrix(cr_);
        cairo_set_source_rgb(cr_, rgb[0], rgb[1], rgb[2]);
        cairo_mask_surface(cr_, mask, left, top);
        cairo_restore(cr_);
        cairo_surface_destroy(mask);
    }

    const doc::Document& document_;
    // This is normally the target context, but it is swapped with a measuring or fine context
    // while covered() traces.
    cairo_t* cr_;
    double scale_;
    int width_, height_;
};

// 8-bit RGB over white of premultiplied ARGB words.
std::array<int, 3> overWhite(std::uint32_t p) {
    // The words are premultiplied, so putting a channel over white means adding 255 − a. For
    // example, a = 128 and r = 64 gives 64 + 127 = 191.
    int a = static_cast<int>(p >> 24);
    return {static_cast<int>((p >> 16) & 255) + 255 - a, static_cast<int>((p >> 8) & 255) + 255 - a, static_cast<int>(p & 255) + 255 - a};
}

TEST(Gallery, EveryDrawingWithinToleranceOfTheTruth) {
    ASSERT_TRUE(std::filesystem::exists(kKelvo));
    const auto folder = std::filesystem::path(KELVO_BUILD_DIR) / "gallery_test";
    std::filesystem::create_directories(folder);
    auto all = cards();
    // If describe printed too few presets, or popen failed, this catches a short gallery.
    EXPECT_GE(all.size(), 90u);
    int index = 0;
    for (const Card& card : all) {
        SCOPED_TRACE(card.name);
        std::string svg = (folder / ("card" + std::to_string(index++) + ".svg")).string();
        // A failing run stops the whole test at this card, because the ASSERT returns from the
        // test body.
        ASSERT_EQ(std::system((kKelvo + " run " + card.arguments + " --quiet -o " + svg).c_str()), 0) << card.arguments;
        auto document = importSvgFile(svg, nullptr);
        Image ours = renderImage(*document, kDpi);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ours.width, ours.height);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_t* cr = cairo_create(surface);
        // Both images have the same pixel size, and this scale matches the one Truth uses to place
        // its masks.
        cairo_scale(cr, kDpi / 72, kDpi / 72);
        Truth truth(*document, cr, kDpi / 72, ours.width, ours.height);
        for (doc::LayerId id : document->layers())
            if (const doc::Art* layer = document->find(id)) truth.draw(*layer);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        int worst = 0, where = 0;
        std::vector<std::uint32_t> expected(ours.pixels.size());
        for (int y = 0; y < ours.height; ++y)
            for (int x = 0; x < ours.width; ++x) {
                // Each pixel is read as a native 32-bit word, and overWhite treats both images as
                // having alpha in the top byte.
                std::uint32_t word = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride)[x];
                auto theirs = overWhite(word), mine = overWhite(ours.pixels[static_cast<std::size_t>(y) * ours.width + x]);
                for (int k = 0; k < 3; ++k) {
                    int off = std::abs(theirs[k] - mine[k]);
                    // Only a strictly larger difference moves `where`, so it reports the first
                    // pixel that reached the worst value.
                    if (off > worst) worst = off, where = y * ours.width + x;
                }
                // The truth is kept word by word so it can be written out as a PNG next to ours.
                expected[static_cast<std::size_t>(y) * ours.width + x] = word;
            }
        cairo_surface_destroy(surface);
        EXPECT_LE(worst, kWorst) << "at " << where % ours.width << ", " << where / ours.width << ": " << std::hex
                                 << expected[where] << " against ours " << ours.pixels[where];
        // Setting KELVO_RASTER_PNGS writes both images for every card, not only for the failing
        // ones.
        if (worst > kWorst || std::getenv("KELVO_RASTER_PNGS")) {
            // Strips ".svg" so the PNGs sit beside the card's SVG as card<N>_truth.png and
            // card<N>_ours.png.
            std::string base = svg.substr(0, svg.size() - 4);
            std::ofstream(base + "_truth.png", std::ios::binary)
                << encodePng(reinterpret_cast<const std::uint8_t*>(expected.data()), ours.width, ours.height, ours.width * 4);
            std::ofstream(base + "_ours.png", std::ios::binary)
                << encodePng(reinterpret_cast<const std::uint8_t*>(ours.pixels.data()), ours.width, ours.height, ours.width * 4);
            std::printf("%s: worst %d (see %s_*.png)\n", card.name.c_str(), worst, base.c_str());
        }
    }
}

}  // namespace
}  // namespace kelvo::io
