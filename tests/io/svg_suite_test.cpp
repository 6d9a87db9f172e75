// The public SVG test documents (../shared/svg-suite): every one imports without a crash, and
// those using only what we support render like their reference PNG.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/io.h"

namespace {

namespace fs = std::filesystem;
using kelvo::io::Image;

// Checks the importer and renderer against the public SVG test suite under kSuite. suiteFiles
// lists every .svg there as a sorted path relative to the suite, with forward slashes. The import
// test reads each one and accepts either a document or a one-line Error naming the file. The
// render test draws each supported document at its reference PNG's width, composites both images
// over white with overWhite, and counts differing pixels with compare. kUnsupported lists the
// files skipped, with the reason for each, and the last test checks that every listed file exists.
const fs::path kSuite = KELVO_SVG_SUITE;

std::vector<std::string> suiteFiles() {
    std::vector<std::string> files;
    // The walk is recursive, so documents in nested category folders are all found.
    for (const auto& entry : fs::recursive_directory_iterator(kSuite))
        if (entry.path().extension() == ".svg") files.push_back(fs::relative(entry.path(), kSuite).generic_string());
    // Sorting makes the order of failures and survey lines the same on every run, whatever order
    // the directory walk returns.
    std::sort(files.begin(), files.end());
    return files;
}

// Pixels as 8-bit RGB over white, the way a viewer shows a transparent PNG.
struct Rgb8 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// stride counts 32-bit pixels, not bytes, so callers pass cairo's byte stride divided by 4.
Rgb8 overWhite(const std::uint32_t* pixels, int width, int height, int stride) {
    Rgb8 out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cairo keeps each pixel as a 32-bit word with alpha in the top byte and red, green
            // and blue below it.
            std::uint32_t p = pixels[static_cast<std::size_t>(y) * stride + x];  // premultiplied ARGB
            int a = p >> 24;
            std::uint8_t* o = &out.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Over white, each premultiplied channel c becomes c + 255·(1 − a/255), which is c +
            // 255 − a. Half-transparent red (a 128, r 128, g 0, b 0) gives (255, 127, 127). Since
            // c never exceeds a, the sum stays within 255.
            o[0] = static_cast<std::uint8_t>(((p >> 16) & 0xFF) + 255 - a);
            o[1] = static_cast<std::uint8_t>(((p >> 8) & 0xFF) + 255 - a);
            o[2] = static_cast<std::uint8_t>((p & 0xFF) + 255 - a);
        }
    return out;
}

// If the PNG cannot be read, the result is an empty 0 × 0 image, which fails the size check
// against any non-empty rendering.
Rgb8 loadReference(const fs::path& png) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    Rgb8 out;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* argb = surface;
        // Cairo can load a PNG in a format other than ARGB32, for example RGB24 for a file without
        // alpha. Painting it onto a new ARGB32 surface gives overWhite the one layout it reads.
        if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
            argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                              cairo_image_surface_get_height(surface));
            cairo_t* cr = cairo_create(argb);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        // The flush makes any pending drawing visible in the raw data before that data is read.
        cairo_surface_flush(argb);
        out = overWhite(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(argb)),
                        cairo_image_surface_get_width(argb), cairo_image_surface_get_height(argb),
                        cairo_image_surface_get_stride(argb) / 4);
        // The converted copy belongs to this function. The loaded surface is destroyed below on
        // both the success and the failure path.
        if (argb != surface) cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(surface);
    return out;
}

// The comparison: a pixel differs when one of its channels is more than kChannelTolerance
// off (edges antialiased by two renderers differ by less than that over most of their width);
// a document matches when at most kDifferingShare of its pixels differ. Both renderings are
// composited over white first. A missing or misplaced shape, a wrong colour or a wrong
// opacity changes far more than 1 % of a 500 × 500 image (the smallest test shapes cover
// several percent).
constexpr int kChannelTolerance = 64;
constexpr double kDifferingShare = 0.01;

// The defaults describe a total mismatch, so a size mismatch returns at once with all pixels
// counted as differing.
struct Comparison {
    bool sizeMatches = false;
    double differingShare = 1;
};

Comparison compare(const Rgb8& ours, const Rgb8& reference) {
    Comparison result;
    // When the sizes differ the pixels are not compared, because the two buffers could not be
    // indexed in step.
    if (ours.width != reference.width || ours.height != reference.height) return result;
    result.sizeMatches = true;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours.rgb.size(); i += 3) {
        int worst = 0;
        // Only the worst channel counts. Reference (255, 0, 0) against ours (200, 0, 0) differs by
        // 55 and passes, while (150, 0, 0) differs by 105 and counts.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ours.rgb[i + c] - reference.rgb[i + c]));
        if (worst > kChannelTolerance) ++differing;
    }
    // This is the share of pixels, not of channels. In a 500 × 500 image, 2500 differing pixels
    // give exactly 0.01, which still matches because the test only fails above kDifferingShare.
    result.differingShare = static_cast<double>(differing) / (ours.rgb.size() / 3);
    return result;
}

// Documents we do not render like the reference, with the reason.
const char* const kTref = "<tref> is kept, but librsvg, which draws kept text, leaves it out";
const char* const kCyrillicGlyphs =
    "the text is read in its encoding and drawn, but this machine's font draws its Cyrillic glyphs otherwise than the "
    "reference's (2 % of the pixels)";
const char* const kKeptTransformOrigin =
    "transform-origin on a kept element (text, image, clipping path) is not applied by librsvg, which draws them";
const char* const kPatternOrigin = "transform-origin on a pattern is not applied to its patternTransform";
const char* const kUndefined = "behaviour the reference leaves undefined: its PNG shows a placeholder";
const char* const kExternal = "references to other files (CSS @import, <use> of another file) are not followed";
const char* const kContextPaint = "context-fill and context-stroke paint are not supported";
const char* const kPageSize =
    "without a usable width, height and viewBox our page is 612 x 792 pt; the reference uses 100 x 100 px";
const char* const kGradientOrigin = "transform-origin on a gradient is not applied to its gradientTransform";
const char* const kFontMetrics = "the ch unit needs font metrics";
const char* const kViewportUnits = "vw, vh, vmin and vmax resolve against a different viewport in the reference";
const char* const kSkewedStroke =
    "a stroke under a skewing transform keeps a uniform width (scaled by the square root of the determinant)";
const char* const kStretchedStroke =
    "a stroke under a non-uniform scale keeps a uniform width (scaled by the square root of the determinant); the "
    "reference's frame has upright sides twice as wide as its level ones";

// The keys must equal what suiteFiles produces for a file, including case and the .svg extension,
// or the file is compared anyway.
const std::map<std::string, std::string> kUnsupported = {
    {"painting/color/recursive-nested-context-without-color.svg", kContextPaint},
    {"painting/color/recursive-nested-context.svg", kContextPaint},
    {"painting/display/none-on-tref.svg", kTref},
    {"painting/fill/icc-color.svg", kUndefined},
    {"structure/svg/not-UTF-8-encoding.svg", kCyrillicGlyphs},
    {"painting/fill/rgb-int-int-int.svg", kUndefined},
    {"painting/stroke-linejoin/arcs.svg", kUndefined},
    {"painting/stroke-width/negative.svg", kUndefined},
    {"shapes/line/with-transform.svg", kSkewedStroke},
    {"shapes/rect/ch-values.svg", kFontMetrics},
    {"shapes/rect/vmin-and-vmax-values.svg", kViewportUnits},
    {"shapes/rect/vw-and-vh-values.svg", kViewportUnits},
    {"structure/style/external-CSS.svg", kExternal},
    {"structure/svg/funcIRI-parsing.svg", kUndefined},
    {"structure/svg/funcIRI-with-invalid-characters.svg", kUndefined},
    {"structure/svg/invalid-id-attribute-1.svg", kUndefined},
    {"structure/svg/invalid-id-attribute-2.svg", kUndefined},
    {"structure/svg/negative-size.svg", kPageSize},
    {"structure/svg/no-size.svg", kPageSize},
    {"structure/svg/preserveAspectRatio=none.svg", kStretchedStroke},
    {"structure/svg/zero-size.svg", kPageSize},
    {"structure/transform-origin/on-clippath-objectBoundingBox.svg", kKeptTransformOrigin},
    {"structure/transform-origin/on-clippath.svg", kKeptTransformOrigin},
    {"structure/transform-origin/on-gradient-object-bounding-box.svg", kGradientOrigin},
    {"structure/transform-origin/on-gradient-user-space-on-use.svg", kGradientOrigin},
    {"structure/transform-origin/on-image.svg", kKeptTransformOrigin},
    {"structure/transform-origin/on-pattern-object-bounding-box.svg", kPatternOrigin},
    {"structure/transform-origin/on-pattern-user-space-on-use.svg", kPatternOrigin},
    {"structure/transform-origin/on-text-path.svg", kKeptTransformOrigin},
    {"structure/transform-origin/on-text.svg", kKeptTransformOrigin},
    {"structure/use/xlink-to-an-external-file.svg", kExternal},
};

TEST(SvgSuite, EveryDocumentImportsWithoutCrashing) {
    auto files = suiteFiles();
    // The count is fixed so that files added to, lost from or misplaced in the suite folder are
    // noticed.
    ASSERT_EQ(files.size(), 474u);
    for (const auto& file : files) {
        // The warnings are collected so the importer has somewhere to put them. Their content is
        // not checked.
        std::vector<std::string> warnings;
        try {
            auto document = kelvo::io::importSvgFile((kSuite / file).string(), &warnings);
            EXPECT_NE(document, nullptr) << file;
        } catch (const kelvo::io::Error& error) {
            // A document we cannot read at all is a clear one-line error naming it.
            std::string message = error.what();
            // Only the file name is required in the message, not its suite-relative folder.
            EXPECT_NE(message.find(fs::path(file).filename().string()), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// KELVO_SUITE_SURVEY=1 compares every document, the unsupported ones too, and prints one line
// for each.
TEST(SvgSuite, SupportedDocumentsMatchTheirReference) {
    // Setting the variable to any value, even 0 or an empty one, turns the survey on.
    bool survey = std::getenv("KELVO_SUITE_SURVEY") != nullptr;
    std::vector<std::string> failures;
    for (const auto& file : suiteFiles()) {
        bool unsupported = kUnsupported.count(file) != 0;
        // Unsupported documents are skipped unless a survey is running. In a survey they are
        // compared and printed, but never added to failures.
        if (unsupported && !survey) continue;
        std::string result;
        try {
            // Import errors are caught below and reported as the result for that file, so one bad
            // document does not stop the loop.
            auto document = kelvo::io::importSvgFile((kSuite / file).string(), nullptr);
            fs::path png = kSuite / file;
            png.replace_extension(".png");
            Rgb8 reference = loadReference(png);
            // The reference shows 2.5 pixels per user unit; our page is in points, so render
            // at the reference's width.
            Image image = kelvo::io::renderImage(*document, 72.0 * reference.width / document->width());
            // The rendered image is tightly packed, so its stride in pixels is its width.
            Rgb8 ours = overWhite(image.pixels.data(), image.width, image.height, image.width);
            Comparison comparison = compare(ours, reference);
            // An empty result means the document matched. Any text in it becomes the failure line
            // for the file.
            if (!comparison.sizeMatches) result = "size " + std::to_string(image.width) + "x" + std::to_string(image.height);
            else if (comparison.differingShare > kDifferingShare)
                result = std::to_string(comparison.differingShare * 100) + " % of the pixels differ";
        } catch (const kelvo::io::Error& error) {
            result = error.what();
        }
        // Each line reads SURVEY, then U or S for unsupported or supported, then ok or FAIL, then
        // the file and its result. In survey mode the test itself always passes.
        if (survey) std::printf("SURVEY %s %s %s\n", unsupported ? "U" : "S", result.empty() ? "ok" : "FAIL", (file + ": " + result).c_str());
        else if (!result.empty()) failures.push_back(file + ": " + result);
    }
    std::string list;
    for (const auto& failure : failures) list += "\n  " + failure;
    // All failures are reported together, one per line, rather than stopping at the first.
    EXPECT_TRUE(failures.empty()) << failures.size() << " documents differ from their reference:" << list;
}

TEST(SvgSuite, UnsupportedTableNamesRealDocuments) {
    // Both checks catch keys that went stale when suite files were renamed, and entries left
    // without a reason.
    for (const auto& [file, reason] : kUnsupported) {
        EXPECT_TRUE(fs::exists(kSuite / file)) << file;
        EXPECT_FALSE(reason.empty()) << file;
    }
}

}  // namespace
