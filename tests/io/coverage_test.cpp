// Our own fills and strokes against the truth: the same drawing by cairo at 16 times the
// resolution, averaged over each pixel's 16 x 16 samples. Where outlines overlap or cross
// inside a pixel, the winding rule applies to every point of it, not to the pixel's sum.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "io/png_encode.h"
#include "io/raster.h"

namespace kelvo::io {
namespace {

using raster::Cap;
using raster::Join;

// The image is 48 by 48 pixels, and each pixel is sampled 16 by 16 times, so the reference surface
// is 768 by 768.
constexpr int kSize = 48, kFine = 16;
// Compared on the 0 to 255 alpha scale, per pixel.
constexpr int kWorst = 48;  // the largest difference in a channel allowed, of 255
constexpr double kPi = 3.14159265358979323846;

// A path in pixels: 'M' x y, 'L' x y, 'C' x1 y1 x2 y2 x y, 'Z'.
struct Op {
    // One of 'M', 'L', 'C' or 'Z'; v holds up to three points, with unused slots left zero.
    char kind;
    double v[6];
};
using Path = std::vector<Op>;

struct Shape {
    Path path;
    // stroke selects stroking with style; evenOdd is read only for fills.
    bool stroke = false, evenOdd = false;
    raster::StrokeStyle style{};
    // Empty means a solid stroke; both renderers take the same pattern and offset.
    std::vector<double> dashes{};
    double dashOffset = 0;
};

// Shapes drawn one after the other (each antialiased on its own, as every path is).
struct Drawing {
    const char* name;
    std::vector<Shape> shapes;
};

// Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1), then closed; reversed relies on
// this five-op layout.
Path rectangle(double x0, double y0, double x1, double y1) {
    return {{'M', {x0, y0}}, {'L', {x1, y0}}, {'L', {x1, y1}}, {'L', {x0, y1}}, {'Z', {}}};
}

// Four cubic quarters, starting at the rightmost point; k sets how far each control point lies
// from its on-curve point.
Path circle(double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    return {{'M', {cx + r, cy}},
            {'C', {cx + r, cy + k, cx + k, cy + r, cx, cy + r}},
            {'C', {cx - k, cy + r, cx - r, cy + k, cx - r, cy}},
            {'C', {cx - r, cy - k, cx - k, cy - r, cx, cy - r}},
            {'C', {cx + k, cy - r, cx + r, cy - k, cx + r, cy}},
            {'Z', {}}};
}

// A spiral about (cx, cy) whose turns lie `spacing` pixels apart, as short cubics.
Path spiral(double cx, double cy, double inner, double spacing, double turns) {
    // The radius grows by spacing for each full turn, r = inner + spacing * angle / 2π; each
    // sixteenth of a turn adds three straight segments ending at its thirds, so 30 turns give 480
    // steps and 1440 ops.
    Path path;
    const int steps = static_cast<int>(turns * 16);
    auto at = [&](double a) {
        double r = inner + spacing * a / (2 * kPi);
        return std::pair{cx + r * std::cos(a), cy + r * std::sin(a)};
    };
    auto [x, y] = at(0);
    path.push_back({'M', {x, y}});
    const double step = 2 * kPi / 16;
    for (int i = 1; i <= steps; ++i) {
        auto [x1, y1] = at((i - 2.0 / 3) * step);
        auto [x2, y2] = at((i - 1.0 / 3) * step);
        auto [x3, y3] = at(i * step);
        path.push_back({'L', {x1, y1}}), path.push_back({'L', {x2, y2}}), path.push_back({'L', {x3, y3}});
    }
    return path;
}

// Appends b's subpaths to a, so both are filled together in one pass under one winding rule.
Path join(Path a, const Path& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keeps the start corner and visits corners 3, 2, 1, which gives the opposite winding and cancels
// an overlap under the non-zero rule.
Path reversed(const Path& rectanglePath) {  // a rectangle's corners the other way round
    Path out{{'M', {rectanglePath[0].v[0], rectanglePath[0].v[1]}}};
    for (int i = 3; i >= 1; --i) out.push_back({'L', {rectanglePath[i].v[0], rectanglePath[i].v[1]}});
    out.push_back({'Z', {}});
    return out;
}

// Builds a stroked shape with the given width, cap and join, leaving the other style fields at
// their defaults.
Shape stroked(Path path, double width, Cap cap = Cap::butt, Join join = Join::miter) {
    Shape shape{std::move(path), true};
    shape.style.width = width, shape.style.cap = cap, shape.style.join = join;
    return shape;
}

std::vector<Drawing> drawings() {
    std::vector<Drawing> all;
    // The two strips overlap between x 10.3 and 10.5, all inside pixel column 10, so only
    // per-point winding gets the union or the cancelling right.
    Path left = rectangle(10.1, 4, 10.5, 40), right = rectangle(10.3, 4.5, 10.7, 40.5);
    all.push_back({"overlap of one winding inside a pixel column", {{join(left, right)}}});
    all.push_back({"overlap of opposite windings inside a pixel column", {{join(left, reversed(right))}}});
    // The strips share x 20.25 to 20.5, which even-odd leaves empty although each strip covers it.
    Shape evenOdd{join(rectangle(20, 4, 20.5, 44), rectangle(20.25, 4, 20.75, 44))};
    evenOdd.evenOdd = true;
    all.push_back({"even-odd overlap inside a pixel column", {evenOdd}});
    // A self-crossing star whose centre has winding 2: filled under non-zero, empty under
    // even-odd.
    Shape star{{{'M', {24, 2}}, {'L', {37, 44}}, {'L', {3, 18}}, {'L', {45, 18}}, {'L', {11, 44}}, {'Z', {}}}};
    all.push_back({"star, non-zero", {star}});
    star.evenOdd = true;
    all.push_back({"star, even-odd", {star}});
    all.push_back({"sliver 0.07 thick, stroked", {stroked({{'M', {4, 10}}, {'L', {44, 30}}, {'L', {4, 10.07}}, {'Z', {}}}, 1)}});
    all.push_back({"sliver 0.07 thick, filled", {{{{'M', {4, 10}}, {'L', {44, 30}}, {'L', {4, 10.07}}, {'Z', {}}}}}});
    // The rectangle is 0.2 tall and its stroke is 0.5 wide, so the two sides' strokes overlap.
    all.push_back({"rectangle thinner than its stroke", {stroked(rectangle(4.25, 14.26, 29.25, 14.46), 0.5)}});
    all.push_back({"acute teeth, stroked", {stroked({{'M', {4, 40}}, {'L', {10, 4}}, {'L', {12, 40}}, {'L', {18, 4}}, {'L', {20, 40}},
                                                     {'L', {44, 38}}, {'L', {22, 36.5}}},
                                                    1)}});
    all.push_back({"spiral, turns 0.6 apart", {stroked(spiral(24, 24, 2, 0.6, 30), 1)}});
    all.push_back({"spiral, turns 1.3 apart", {stroked(spiral(24, 24, 3, 1.3, 14), 1)}});
    all.push_back({"spiral, turns 2 apart, round joins", {stroked(spiral(24, 24, 1, 2, 10), 1.5, Cap::round, Join::round)}});
    // Radii run from below half a pixel to nearly half the image.
    for (double r : {0.4, 1.3, 3.7, 9.5, 21.6}) all.push_back({"circle", {{circle(24.3, 23.8, r)}}});
    // The stroke (0.5) is wider than the 0.4 gap, so the two rings' strokes overlap.
    all.push_back({"two circles 0.4 apart, stroked 0.5", {stroked(join(circle(24, 24, 20), circle(24, 24, 19.6)), 0.5)}});
    // Both edges of a ring pass through the same pixels (counted by the summed area alone).
    all.push_back({"ring thinner than a pixel, stroked", {stroked(circle(24.2, 23.9, 15.3), 0.3)}});
    all.push_back({"frame thinner than a pixel, its hole the other way",
                   {{join(rectangle(6.2, 6.1, 41.7, 40.9), reversed(rectangle(6.5, 6.45, 41.35, 40.6)))}}});
    all.push_back({"curves, stroked wide", {stroked({{'M', {4, 40}}, {'C', {4, 0, 44, 0, 44, 40}}, {'C', {30, 10, 18, 10, 4, 40}}}, 3,
                                                    Cap::round, Join::round)}});
    // Thirty tiny squares inside one pixel, and shapes reaching far out (as far as cairo's
    // fixed-point coordinates reach at 16 times the size).
    Shape tiny;
    // Each square is 0.02 by 0.03, all placed inside pixel (30, 30).
    for (int i = 0; i < 30; ++i) tiny.path = join(tiny.path, rectangle(30.1 + 0.025 * i, 30.1 + 0.02 * i, 30.12 + 0.025 * i, 30.13 + 0.02 * i));
    all.push_back({"tiny squares", {tiny}});
    // Far corners test coordinates well beyond the image on both renderers.
    all.push_back({"huge triangle", {{{{'M', {5, 5}}, {'L', {2e5, 4e5}}, {'L', {-3e5, 1e5}}, {'Z', {}}}}}});
    all.push_back({"huge stroke", {stroked({{'M', {-2e3, -2e3 + 0.5}}, {'L', {2e3, 2e3 + 0.5}}}, 2)}});
    all.push_back({"hairlines side by side and across",
                   {stroked({{'M', {4, 4}}, {'L', {44, 44}}, {'M', {4.4, 4}}, {'L', {44.4, 44}}, {'M', {4, 44}}, {'L', {44, 4}}}, 0.3)}});
    // Returns a copy of the shape with its dash pattern and offset set.
    auto dashed = [](Shape shape, std::vector<double> dashes, double offset) {
        shape.dashes = std::move(dashes), shape.dashOffset = offset;
        return shape;
    };
    all.push_back({"dashes with an offset", {dashed(stroked({{'M', {4, 8}}, {'L', {44, 12}}, {'L', {20, 40}}}, 2), {5, 2, 1, 2}, 3)}});
    all.push_back({"dashes with a negative offset, round caps",
                   {dashed(stroked({{'M', {4, 8}}, {'L', {44, 12}}, {'L', {20, 40}}}, 2, Cap::round, Join::round), {4, 3}, -2.5)}});
    all.push_back({"dashes round a closed curve", {dashed(stroked(circle(24, 24, 15), 3, Cap::butt, Join::round), {6, 3}, 1)}});
    all.push_back({"dashes round a rectangle, joined at its start",
                   {dashed(stroked(rectangle(8, 8, 40, 40), 2.5), {10, 4}, 5)}});
    // Dashes of length 0 with square caps still draw squares of side 3, six apart.
    all.push_back({"dots of zero length, square caps", {dashed(stroked({{'M', {4, 20}}, {'L', {44, 20}}}, 3, Cap::square), {0, 6}, 0)}});
    return all;
}

// Replays the ops on cairo's current path in the order given.
void trace(cairo_t* cr, const Path& path) {
    for (const Op& op : path) {
        if (op.kind == 'M') cairo_move_to(cr, op.v[0], op.v[1]);
        if (op.kind == 'L') cairo_line_to(cr, op.v[0], op.v[1]);
        if (op.kind == 'C') cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
        if (op.kind == 'Z') cairo_close_path(cr);
    }
}

// Alpha of the drawing in black, cairo at kFine times the size, each pixel the mean of its samples.
std::vector<double> truth(const Drawing& drawing) {
    constexpr int fine = kSize * kFine;
    // A8 stores one alpha byte per sample.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, fine, fine);
    cairo_t* cr = cairo_create(surface);
    // Path coordinates stay in pixels while cairo draws them 16 times larger.
    cairo_scale(cr, kFine, kFine);
    // Tolerance is in device units, so curves are flattened to within 0.01 of a fine sample.
    cairo_set_tolerance(cr, 0.01);
    for (const Shape& shape : drawing.shapes) {
        trace(cr, shape.path);
        if (shape.stroke) {
            cairo_set_line_width(cr, shape.style.width);
            cairo_set_line_cap(cr, shape.style.cap == Cap::butt    ? CAIRO_LINE_CAP_BUTT
                                   : shape.style.cap == Cap::round ? CAIRO_LINE_CAP_ROUND
                                                                   : CAIRO_LINE_CAP_SQUARE);
            cairo_set_line_join(cr, shape.style.join == Join::miter   ? CAIRO_LINE_JOIN_MITER
                                    : shape.style.join == Join::round ? CAIRO_LINE_JOIN_ROUND
                                                                      : CAIRO_LINE_JOIN_BEVEL);
            cairo_set_miter_limit(cr, shape.style.miterLimit);
            // A zero-length array turns dashing off, so solid strokes need no separate branch.
            cairo_set_dash(cr, shape.dashes.data(), static_cast<int>(shape.dashes.size()), shape.dashOffset);
            cairo_stroke(cr);
        } else {
            cairo_set_fill_rule(cr, shape.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    // Flush before reading the surface's bytes directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<double> alpha(kSize * kSize, 0);
    for (int y = 0; y < fine; ++y)
        for (int x = 0; x < fine; ++x) alpha[(y / kFine) * kSize + x / kFine] += data[y * stride + x];
    // Dividing by 256 samples gives the mean on the same 0 to 255 scale as ours.
    for (double& a : alpha) a /= kFine * kFine;
    cairo_surface_destroy(surface);
    return alpha;
}

std::vector<double> ours(const Drawing& drawing) {
    std::vector<std::uint8_t> pixels(kSize * kSize * 4, 0);
    raster::Canvas canvas{pixels.data(), kSize, kSize, kSize * 4};
    raster::Rasterizer rasterizer;
    for (const Shape& shape : drawing.shapes) {
        raster::Outline path;
        for (const Op& op : shape.path) {
            if (op.kind == 'M') path.moveTo({op.v[0], op.v[1]});
            if (op.kind == 'L') path.lineTo({op.v[0], op.v[1]});
            // Curves are flattened by the outline itself, with 0.1 passed as the last argument.
            if (op.kind == 'C') path.curveTo({op.v[0], op.v[1]}, {op.v[2], op.v[3]}, {op.v[4], op.v[5]}, 0.1);
            if (op.kind == 'Z') path.close();
        }
        if (shape.stroke) {
            raster::Outline dashed, outline;
            // Dashing runs before stroking, and the stroke outline is then filled non-zero like
            // any fill.
            if (!shape.dashes.empty()) raster::dashOutline(path, shape.dashes, shape.dashOffset, dashed);
            raster::strokeOutline(shape.dashes.empty() ? path : dashed, shape.style, outline);
            rasterizer.fill(outline, false, {0, 0, 0, 1}, canvas);
        } else {
            rasterizer.fill(path, shape.evenOdd, {0, 0, 0, 1}, canvas);
        }
    }
    std::vector<double> alpha(kSize * kSize);
    // Only the alpha byte of each RGBA pixel is compared, since the paint is black.
    for (int i = 0; i < kSize * kSize; ++i) alpha[i] = pixels[i * 4 + 3];
    return alpha;
}

void save(const std::string& name, const std::vector<double>& alpha) {
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        // Full alpha becomes black on white; for example, alpha 255 gives shade 0.
        auto shade = 255 - static_cast<std::uint32_t>(std::lround(alpha[i]));  // black over white
        // The shade is copied into all three colour bytes under an opaque alpha.
        std::uint32_t word = 0xFF000000u | shade * 0x010101u;
        std::memcpy(&pixels[i * 4], &word, 4);
    }
    std::ofstream(name, std::ios::binary) << encodePng(pixels.data(), kSize, kSize, kSize * 4);
}

// index numbers the saved PNG files in the order drawings() returns them.
TEST(Coverage, EveryPixelWithinToleranceOfTheTruth) {
    int index = 0;
    for (const Drawing& drawing : drawings()) {
        SCOPED_TRACE(drawing.name);
        auto expected = truth(drawing), actual = ours(drawing);
        double worst = 0, expectedSum = 0, actualSum = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            // Largest per-pixel difference over the whole image, in alpha levels.
            worst = std::max(worst, std::abs(expected[i] - actual[i]));
            expectedSum += expected[i], actualSum += actual[i];
        }
        EXPECT_LE(worst, kWorst);
        // Dividing the alpha sums by 255 gives the covered area in pixels, which must agree within
        // one pixel.
        EXPECT_NEAR(actualSum / 255, expectedSum / 255, 1.0) << "coverage in pixels";
        // Images are saved when a drawing fails, or for every drawing when KELVO_RASTER_PNGS is
        // set.
        if (worst > kWorst || std::getenv("KELVO_RASTER_PNGS")) {
            std::string base = std::string(KELVO_BUILD_DIR) + "/coverage_" + std::to_string(index);
            save(base + "_truth.png", expected), save(base + "_ours.png", actual);
            std::printf("%s: worst %.0f (see %s_*.png)\n", drawing.name, worst, base.c_str());
        }
        ++index;
    }
}

}  // namespace
}  // namespace kelvo::io
