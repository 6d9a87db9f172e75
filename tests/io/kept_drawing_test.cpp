// PDF and PNG draw the kept elements (text, images, filters, masks, clipping, markers, links,
// clipping nested viewports) at their place among the document's own art: the PNG against
// librsvg's rendering of the whole file, the PDF's text read back; without librsvg they are
// named in the warning and the rest is drawn.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/rsvg_library.h"

namespace kelvo::io {
namespace {

// 8-bit RGB over white of premultiplied ARGB pixels, `stride` pixels a row.
std::vector<int> overWhite(const std::uint32_t* pixels, int width, int height, int stride) {
    // Three ints a pixel, row by row, with no padding, so two results compare index by index only
    // when their sizes match.
    std::vector<int> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * stride + x];
            // The channels are premultiplied, so adding 255 - alpha composites over white. For
            // example, 0x80800000 (alpha 128, red 128) gives 255, 127, 127, and a fully
            // transparent 0 gives white.
            const int alpha = static_cast<int>(p >> 24);
            for (int shift : {16, 8, 0}) rgb.push_back(static_cast<int>((p >> shift) & 0xFF) + 255 - alpha);
        }
    return rgb;
}

// librsvg's rendering of the whole file at `width` x `height` pixels.
std::vector<int> reference(const std::string& svg, int width, int height) {
    const Rsvg* rsvg = loadRsvg();
    // Without librsvg the result is empty, and the caller's ASSERT turns that into a failure
    // naming the case.
    if (!rsvg) return {};
    RsvgHandle* handle = rsvg->new_with_flags(RSVG_HANDLE_FLAGS_NONE);
    GInputStream* stream = rsvg->memory_stream(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    // If the SVG does not parse, `rgb` stays empty and nothing is rendered.
    const bool read = rsvg->read_stream_sync(handle, stream, nullptr, nullptr);
    // The stream is released before rendering whether or not the read succeeded; the handle is
    // released at the end on every path.
    rsvg->object_unref(stream);
    std::vector<int> rgb;
    if (read) {
        rsvg->set_dpi(handle, 96);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        // The whole file is fitted into this rectangle, so the 200 x 100 user units of `file`
        // become `width` x `height` pixels.
        const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        if (rsvg->render_layer(handle, cr, nullptr, &viewport, nullptr)) {
            cairo_surface_flush(surface);
            // Cairo's stride is in bytes and ARGB32 uses four bytes a pixel, so dividing by 4
            // gives the stride in pixels that `overWhite` expects.
            rgb = overWhite(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)), width, height,
                            cairo_image_surface_get_stride(surface) / 4);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    rsvg->object_unref(handle);
    return rgb;
}

// The share of pixels with a channel more than 64 off (antialiased edges of two renderers differ
// by less over most of their width).
double differing(const std::vector<int>& a, const std::vector<int>& b) {
    // A size mismatch or an empty render counts as entirely different, so a failed render can
    // never pass the threshold.
    if (a.size() != b.size() || a.empty()) return 1;
    std::size_t count = 0;
    // Each pixel is counted at most once: the `break` stops at its first channel over 64.
    for (std::size_t i = 0; i < a.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 64) {
                ++count;
                break;
            }
    // At scale 1 there are 20000 pixels, so the caller's limit of 0.01 allows at most 199
    // differing pixels; at scale 8 it allows 12799 of 1280000.
    return static_cast<double>(count) / static_cast<double>(a.size() / 3);
}

// The root's viewBox matches its size, so one user unit is one CSS pixel and 96 dpi renders it at
// 200 x 100.
std::string file(const std::string& body) {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100" viewBox="0 0 200 100">)svg" +
           body + "</svg>";
}

// A 2 x 2 blue PNG.
const char* const kBluePixels =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAD0lEQVR4nGNgYPgPRmAKABf2A/1+6zfzAAAAAElFTkSuQmCC";

TEST(KeptDrawing, PngDrawsKeptElementsInTheirPlaceLikeLibrsvgDrawsTheFile) {
    const struct {
        const char* what;
        std::string svg;
    } cases[] = {
        {"text between our own paths",
         file(R"svg(<rect width="120" height="100" fill="#ffcc00"/><text x="10" y="70" font-size="60" font-family="Noto Sans" fill="#0033cc">Kelvo</text>)svg"
              R"svg(<rect x="100" y="40" width="100" height="60" fill="#cc0000" opacity="0.5"/>)svg")},
        {"an embedded image", file(std::string(R"svg(<image x="20" y="10" width="160" height="80" preserveAspectRatio="none" href=")svg") +
                                   kBluePixels + R"svg("/>)svg")},
        {"a blurred shape and a masked one",
         file(R"svg(<defs><filter id="blur" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="12"/></filter><mask id="half"><rect width="200" height="50" fill="white"/></mask></defs>)svg"
              R"svg(<rect x="20" y="20" width="60" height="60" fill="green" filter="url(#blur)"/><circle cx="150" cy="50" r="45" fill="purple" mask="url(#half)"/>)svg")},
        {"a clipped group and markers",
         file(R"svg(<defs><clipPath id="c"><circle cx="50" cy="50" r="40"/></clipPath><marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5">)svg"
              R"svg(<rect width="10" height="10" fill="red"/></marker></defs><g clip-path="url(#c)"><rect width="100" height="100" fill="teal"/></g>)svg"
              R"svg(<path d="M120 20 L180 80" stroke="black" stroke-width="6" marker-start="url(#m)" marker-end="url(#m)"/>)svg")},
        {"a link, and a kept element in a group of half opacity over a path",
         file(R"svg(<rect x="0" y="0" width="200" height="100" fill="#88ccff"/><a href="https://example.org/"><rect x="10" y="10" width="80" height="80" fill="orange"/></a>)svg"
              R"svg(<g opacity="0.5"><rect x="100" y="10" width="40" height="80" fill="black"/><text x="100" y="80" font-size="70" font-family="Noto Sans" fill="white">K</text></g>)svg")},
        {"a <use> of a group holding text",
         file(R"svg(<g id="grp"><rect width="40" height="40" fill="teal"/><text x="0" y="90" font-size="40" font-family="Noto Sans">Hi</text></g>)svg"
              R"svg(<use xlink:href="#grp" x="100"/>)svg")},
        {"a nested viewport that clips its content",
         file(R"svg(<svg x="50" y="25" width="100" height="50" viewBox="0 0 10 5"><circle cx="5" cy="2.5" r="4" fill="navy"/></svg>)svg")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        auto document = importSvg(c.svg, &warnings, "kept.svg");
        // With librsvg present, none of these cases may leave an element undrawn.
        EXPECT_EQ(undrawnWarning(*document), "") << c.what;
        // One pixel a user unit (the image in one band of rows), and eight (in several).
        for (int scale : {1, 8}) {
            // At 96 dpi times `scale` the image is 200·scale x 100·scale pixels, the same size as
            // the reference, and its rows are packed, so its stride is its width.
            const Image ours = renderImage(*document, 96.0 * scale);
            const std::vector<int> theirs = reference(c.svg, 200 * scale, 100 * scale);
            ASSERT_FALSE(theirs.empty()) << c.what << ": librsvg cannot render the file";
            EXPECT_LT(differing(overWhite(ours.pixels.data(), ours.width, ours.height, ours.width), theirs), 0.01)
                << c.what << " at " << scale << " pixels a unit";
        }
    }
}

// Collects everything the command writes to its standard output; if the pipe cannot be opened it
// returns an empty string.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads in 4096-byte chunks until `fread` returns 0 at end of file or on error.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(KeptDrawing, PdfHoldsTheTextAsText) {
    auto document = importSvg(file(R"svg(<rect width="200" height="100" fill="#eeeeee"/><text x="10" y="60" font-size="30">Summer Fair</text>)svg"),
                              nullptr);
    // The process id keeps concurrent runs of this test from sharing a folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kelvo-kept-pdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    writeDocument(*document, (folder / "poster.pdf").string());
    // `2>&1` puts any error from pdftotext into the compared string, so a missing tool or
    // unreadable file shows in the failure. The blank line and form feed end pdftotext's single
    // page.
    EXPECT_EQ(run("pdftotext " + (folder / "poster.pdf").string() + " - 2>&1"), "Summer Fair\n\n\f");
    std::filesystem::remove_all(folder);
}

TEST(KeptDrawing, WithoutLibrsvgTheWarningNamesEveryKeptElementAndTheRestIsDrawn) {
    auto document = importSvg(file(R"svg(<rect width="200" height="100" fill="red"/><text y="50">a</text><image width="9" height="9" href="b.png"/>)svg"),
                              nullptr);
    // With librsvg loadable, only the image is counted: its `href` names another file, while the
    // text can be drawn.
    EXPECT_EQ(undrawnWarning(*document), "1 kept element is not drawn: image (only SVG output keeps them: foreign objects "
                                         "and media, images and <use> of other files)");
    // The destructor resets the library file when the test's scope ends, so later tests are not
    // left pointing at the missing library.
    struct Restore {
        ~Restore() { setRsvgFileForTesting(""); }
    } restore;
    setRsvgFileForTesting("libkelvo-no-such-library.so");
    const std::string warning = undrawnWarning(*document);
    // A `rfind` at position 0 tests for a prefix; with the library unloadable, the text joins the
    // image and the count becomes 2.
    EXPECT_EQ(warning.rfind("2 kept elements are not drawn: text, image (libkelvo-no-such-library.so: ", 0), 0u) << warning;
    // The text between the prefix and this suffix comes from the failed load, so only the two ends
    // are checked.
    EXPECT_NE(warning.find("cannot be loaded; only SVG output keeps them)"), std::string::npos) << warning;
    const Image image = renderImage(*document, 72);
    // Top-left pixel as opaque ARGB red, from the full-size rect, which shows that the paths are
    // still drawn without librsvg.
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u) << "the paths are drawn";
    // PDF export still produces a file even though the kept elements are not drawn.
    EXPECT_EQ(exportPdf(*document).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace kelvo::io
