// Our own fills and strokes against cairo's drawing of the same shapes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/png_encode.h"
#include "io/raster.h"
#include "test_documents.h"

namespace kelvo::io {
namespace {

using raster::Cap;
using raster::Join;

// A path in pixels: 'M' x y, 'L' x y, 'C' x1 y1 x2 y2 x y, 'Z'.
struct Op {
    char kind;
    double v[6];
};

struct Case {
    const char* name;
    std::vector<Op> path;
    bool stroke = false, evenOdd = false;
    raster::StrokeStyle style{};
    raster::Colour colour{0.2, 0.4, 0.8, 1};
    bool background = false;  // an opaque orange square under the shape
    int worst = 32;           // the largest difference in a channel allowed
};

constexpr int kSize = 64;

Case stroked(const char* name, std::vector<Op> path, double width, Cap cap, Join join, double miterLimit = 4) {
    Case c{name, std::move(path), true};
    c.style.width = width, c.style.cap = cap, c.style.join = join, c.style.miterLimit = miterLimit;
    return c;
}

const std::vector<Op> kStar = {{'M', {32, 4}}, {'L', {49, 58}}, {'L', {4, 24}}, {'L', {60, 24}}, {'L', {15, 58}}, {'Z', {}}};
const std::vector<Op> kVee = {{'M', {8, 12}}, {'L', {32.3, 50.6}}, {'L', {56, 12}}};
const std::vector<Op> kSharp = {{'M', {6, 20}}, {'L', {58, 31.2}}, {'L', {6, 42}}};
const std::vector<Op> kTriangle = {{'M', {12, 50}}, {'L', {32, 10.5}}, {'L', {52.7, 50}}, {'Z', {}}};
const std::vector<Op> kCurve = {{'M', {6, 50}}, {'C', {10, 0, 40, 70, 58, 10}}};

std::vector<Case> cases() {
    std::vector<Case> all;
    // Where edges cross inside a pixel, the rule applies to the pixel's summed winding.
    Case star{"star non-zero", kStar};
    star.worst = 64;
    all.push_back(star);
    star.name = "star even-odd", star.evenOdd = true, star.worst = 100;
    all.push_back(star);
    all.push_back(stroked("butt cap miter join", kVee, 7, Cap::butt, Join::miter));
    all.push_back(stroked("round cap round join", kVee, 7, Cap::round, Join::round));
    all.push_back(stroked("square cap bevel join", kVee, 7, Cap::square, Join::bevel));
    all.push_back(stroked("miter past its limit", kSharp, 5, Cap::butt, Join::miter, 4));
    all.push_back(stroked("miter within its limit", kSharp, 5, Cap::butt, Join::miter, 12));
    all.push_back(stroked("open triangle", {kTriangle.begin(), kTriangle.end() - 1}, 4, Cap::butt, Join::miter));
    all.push_back(stroked("closed triangle", kTriangle, 4, Cap::butt, Join::miter));
    all.push_back(stroked("thin closed triangle", kTriangle, 1.1, Cap::butt, Join::miter));
    all.push_back(stroked("curve", kCurve, 3, Cap::butt, Join::miter));
    // The miter follows the curves' own directions at their ends, not their last lines'.
    all.push_back(stroked("sharp miter between curves", {{'M', {4, 60}}, {'C', {4, 26, 16, 14.4, 36, 14.4}}, {'C', {28, 22, 26, 40, 30, 60}}}, 6,
                          Cap::butt, Join::miter, 10));
    Case curveFill{"curve filled", kCurve};
    all.push_back(curveFill);
    all.push_back(stroked("dot, round cap", {{'M', {20.3, 30.6}}, {'L', {20.3, 30.6}}}, 9, Cap::round, Join::miter));
    all.push_back(stroked("closed dot, round cap", {{'M', {40.5, 30.5}}, {'Z', {}}}, 9, Cap::round, Join::miter));
    all.push_back(stroked("there and back, closed", {{'M', {10, 30}}, {'L', {50, 34}}, {'Z', {}}}, 6, Cap::butt, Join::round));
    Case outside = stroked("partly outside", {{'M', {-20, -10}}, {'L', {40, 30}}, {'L', {90, 20}}, {'L', {30, 80}}, {'Z', {}}}, 5,
                           Cap::butt, Join::round);
    all.push_back(outside);
    outside.name = "partly outside, filled", outside.stroke = false;
    all.push_back(outside);
    Case glass{"half-transparent over colour", kTriangle};
    glass.colour = {0.1, 0.7, 0.3, 0.5};
    glass.background = true;
    all.push_back(glass);
    return all;
}

std::vector<unsigned char> blank() {
    std::vector<unsigned char> pixels(kSize * kSize * 4, 0);
    return pixels;
}

void drawWithCairo(const Case& c, unsigned char* data) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, kSize, kSize, kSize * 4);
    cairo_t* cr = cairo_create(surface);
    if (c.background) {
        cairo_set_source_rgb(cr, 1, 0.5, 0);
        cairo_rectangle(cr, 8, 8, 40, 40);
        cairo_fill(cr);
    }
    for (const Op& op : c.path) {
        if (op.kind == 'M') cairo_move_to(cr, op.v[0], op.v[1]);
        if (op.kind == 'L') cairo_line_to(cr, op.v[0], op.v[1]);
        if (op.kind == 'C') cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
        if (op.kind == 'Z') cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    if (c.stroke) {
        cairo_set_line_width(cr, c.style.width);
        cairo_set_line_cap(cr, c.style.cap == Cap::butt ? CAIRO_LINE_CAP_BUTT : c.style.cap == Cap::round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, c.style.join == Join::miter ? CAIRO_LINE_JOIN_MITER
                                : c.style.join == Join::round ? CAIRO_LINE_JOIN_ROUND
                                                              : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(cr, c.style.miterLimit);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, c.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

void drawOurs(const Case& c, unsigned char* data) {
    raster::Canvas canvas{data, kSize, kSize, kSize * 4};
    raster::Rasterizer rasterizer;
    raster::Outline path, square;
    if (c.background) {
        square.moveTo({8, 8}), square.lineTo({48, 8}), square.lineTo({48, 48}), square.lineTo({8, 48});
        rasterizer.fill(square, false, {1, 0.5, 0, 1}, canvas);
    }
    for (const Op& op : c.path) {
        if (op.kind == 'M') path.moveTo({op.v[0], op.v[1]});
        if (op.kind == 'L') path.lineTo({op.v[0], op.v[1]});
        if (op.kind == 'C') path.curveTo({op.v[0], op.v[1]}, {op.v[2], op.v[3]}, {op.v[4], op.v[5]}, 0.1);
        if (op.kind == 'Z') path.close();
    }
    if (c.stroke) {
        raster::Outline outline;
        raster::strokeOutline(path, c.style, outline);
        rasterizer.fill(outline, false, c.colour, canvas);
    } else {
        rasterizer.fill(path, c.evenOdd, c.colour, canvas);
    }
}

std::string fileName(std::string name) {
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

// Antialiasing differs (cairo samples rows, we take exact areas), the shapes must not: a
// channel may differ by an eighth, and by more than 24 levels in a few pixels only.
TEST(Raster, DrawsAsCairoDoes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto expected = blank(), actual = blank();
        drawWithCairo(c, expected.data());
        drawOurs(c, actual.data());
        int worst = 0, differing = 0, painted = 0;
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            int most = 0;
            for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(expected[i + k] - actual[i + k]));
            worst = std::max(worst, most);
            differing += most > 24;
            painted += expected[i + 3] != 0;
        }
        EXPECT_GT(painted, 0);
        EXPECT_LE(worst, c.worst);
        EXPECT_LE(differing, 4);
        if (worst > c.worst || differing > 4 || std::getenv("KELVO_RASTER_PNGS")) {
            std::string base = std::string(KELVO_BUILD_DIR) + "/raster_" + fileName(c.name);
            std::ofstream(base + "_cairo.png", std::ios::binary) << encodePng(expected.data(), kSize, kSize, kSize * 4);
            std::ofstream(base + "_ours.png", std::ios::binary) << encodePng(actual.data(), kSize, kSize, kSize * 4);
            std::printf("%s: worst %d, %d pixels differ by more than 24 (see %s_*.png)\n", c.name, worst, differing, base.c_str());
        }
    }
}

// A subpath of one point is not stroked; one of zero length is nothing with butt caps and a dot
// with round and square caps (cairo's image stroker leaves the square out), the square's sides
// along the axes.
TEST(Raster, DotsOfZeroLength) {
    for (Cap cap : {Cap::butt, Cap::round, Cap::square}) {
        raster::Outline lone, outline;
        lone.moveTo({10, 10});
        raster::StrokeStyle style;
        style.width = 4, style.cap = cap;
        raster::strokeOutline(lone, style, outline);
        EXPECT_TRUE(outline.points().empty());
        if (cap != Cap::butt) continue;
        for (bool closed : {false, true}) {
            raster::Outline dot;
            dot.moveTo({10, 10});
            if (closed) dot.close();
            else dot.lineTo({10, 10});
            raster::strokeOutline(dot, style, outline);
            EXPECT_TRUE(outline.points().empty());
        }
    }
    for (bool closed : {false, true}) {
        raster::Outline dot, outline;
        dot.moveTo({40.5, 30.5});
        if (closed) dot.close();
        else dot.lineTo({40.5, 30.5});
        raster::StrokeStyle style;
        style.width = 9, style.cap = Cap::square;
        raster::strokeOutline(dot, style, outline);
        auto pixels = blank();
        raster::Rasterizer().fill(outline, false, {0, 0, 0, 1}, {pixels.data(), kSize, kSize, kSize * 4});
        auto alpha = [&](int x, int y) { return pixels[(y * kSize + x) * 4 + 3]; };
        EXPECT_EQ(alpha(36, 26), 255);
        EXPECT_EQ(alpha(44, 34), 255);
        EXPECT_EQ(alpha(35, 30), 0);
        EXPECT_EQ(alpha(45, 30), 0);
        EXPECT_EQ(alpha(40, 25), 0);
        EXPECT_EQ(alpha(40, 35), 0);
    }
}

// A stroke wider than the closed shape it follows covers all of it: its inner edge turns inside
// out (cairo's stroker leaves a hole in the middle here).
TEST(Raster, StrokeWiderThanItsShapeCoversTheMiddle) {
    raster::Outline circle, outline;
    circle.moveTo({38, 30});
    circle.curveTo({38, 33.3}, {35.3, 36}, {32, 36}, 0.1);
    circle.curveTo({28.7, 36}, {26, 33.3}, {26, 30}, 0.1);
    circle.curveTo({26, 26.7}, {28.7, 24}, {32, 24}, 0.1);
    circle.curveTo({35.3, 24}, {38, 26.7}, {38, 30}, 0.1);
    circle.close();
    raster::StrokeStyle style;
    style.width = 20;
    raster::strokeOutline(circle, style, outline);
    auto pixels = blank();
    raster::Rasterizer().fill(outline, false, {0, 0, 0, 1}, {pixels.data(), kSize, kSize, kSize * 4});
    auto alpha = [&](int x, int y) { return pixels[(y * kSize + x) * 4 + 3]; };
    for (int x = 17; x < 47; ++x) EXPECT_EQ(alpha(x, 30), 255) << x;  // across the whole disc of radius 16
    EXPECT_EQ(alpha(31, 12), 0);
    EXPECT_EQ(alpha(49, 30), 0);
}

TEST(Raster, OutlinesWithPointsAtInfinityOrNotANumberDrawNothing) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        raster::Outline path, outline;
        path.moveTo({10, 10}), path.lineTo({50, bad}), path.curveTo({40, 5}, {30, 60}, {12, 50}, 0.1), path.close();
        raster::StrokeStyle style;
        style.width = 5, style.join = Join::round;
        raster::strokeOutline(path, style, outline);
        auto pixels = blank();
        raster::Rasterizer rasterizer;
        raster::Canvas canvas{pixels.data(), kSize, kSize, kSize * 4};
        rasterizer.fill(path, false, {0, 0, 0, 1}, canvas);
        rasterizer.fill(outline, false, {0, 0, 0, 1}, canvas);
        EXPECT_EQ(pixels, blank());
    }
}

// The summed area serves alone only where the winding is proven to take two neighbouring
// values: a wrong yes would draw overlaps too light or too dark.
TEST(Raster, WindsOnceOnlyWhereProven) {
    using Points = std::vector<raster::Point>;
    auto outline = [](const std::vector<Points>& rings) {
        raster::Outline out;
        for (const Points& ring : rings) {
            out.moveTo(ring[0]);
            for (std::size_t i = 1; i < ring.size(); ++i) out.lineTo(ring[i]);
            out.close();
        }
        return out;
    };
    auto backwards = [](Points ring) {
        std::reverse(ring.begin(), ring.end());
        return ring;
    };
    const Points square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const Points inner{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const Points star{{20, 0}, {25, 14}, {40, 15}, {28, 24}, {33, 40}, {20, 30}, {7, 40}, {12, 24}, {0, 15}, {15, 14}};
    const Points pentagram{{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    const Points notched{{0, 0}, {40, 0}, {40, 40}, {20, 25}, {0, 40}};           // a corner reaching into `inner`
    const Points poking{{10, 10}, {30, 10}, {45, 20}, {30, 30}, {10, 30}};        // a corner out past `square`
    const Points aside{{50, 10}, {60, 10}, {60, 30}, {50, 30}};                   // beside `square`
    const Points notch{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};  // its middle outside it
    const Points bowTie{{0, 0}, {30, 30}, {30, 0}, {0, 30}};
    struct Case {
        const char* name;
        std::vector<Points> rings;
        bool once;
    };
    const Case cases[] = {
        {"convex", {square}, true},
        {"star, not convex", {star}, true},
        {"pentagram, crossing itself", {pentagram}, false},
        {"notched, its middle outside it", {notch}, true},
        {"bow tie", {bowTie}, false},
        {"twice round", {{{0, 0}, {40, 0}, {0, 1}, {0, 0}, {40, 0}, {0, 1}}}, false},
        {"frame, the hole the other way", {square, backwards(inner)}, true},
        {"frame, the hole first", {backwards(inner), square}, true},
        {"frame, both one way", {square, inner}, false},
        {"a corner of the outside in the hole", {notched, backwards(inner)}, false},
        {"a corner of the hole outside", {square, backwards(poking)}, false},
        {"side by side", {square, backwards(aside)}, false},
        {"side by side, one way", {square, aside}, true},
        {"notched frame, its hole the other way", {{{-5, -5}, {35, -5}, {35, 35}, {-5, 35}}, backwards(notch)}, true},
        {"notched frame, both one way", {{{-5, -5}, {35, -5}, {35, 35}, {-5, 35}}, notch}, false},
        {"three rings", {square, backwards(inner), {{15, 15}, {25, 15}, {25, 25}}}, false},
    };
    std::vector<raster::Point> room;
    for (const Case& c : cases) EXPECT_EQ(raster::windsOnce(outline(c.rings), room), c.once) << c.name;

    // The stroke of a closed convex shape: its edges nest; unless the stroke is so wide that
    // its inner edge turns inside out (here past the tightest bend's radius, 5).
    raster::Outline ellipse;
    ellipse.moveTo({44, 24});
    ellipse.curveTo({44, 29.5}, {35, 34}, {24, 34}, 0.1), ellipse.curveTo({13, 34}, {4, 29.5}, {4, 24}, 0.1);
    ellipse.curveTo({4, 18.5}, {13, 14}, {24, 14}, 0.1), ellipse.curveTo({35, 14}, {44, 18.5}, {44, 24}, 0.1);
    ellipse.close();
    for (auto [width, once] : {std::pair{0.5, true}, {4.0, true}, {8.0, true}, {12.0, false}, {30.0, false}}) {
        raster::StrokeStyle style;
        style.width = width;
        raster::Outline stroke;
        raster::strokeOutline(ellipse, style, stroke);
        EXPECT_EQ(raster::windsOnce(stroke, room), once) << "stroke " << width;
    }
    // An open zigzag's stroke is one ring that never meets itself; unless so wide that its inner
    // joins go round the corners.
    raster::Outline zigzag;
    zigzag.moveTo({4, 40}), zigzag.lineTo({14, 10}), zigzag.lineTo({24, 40}), zigzag.lineTo({34, 10});
    for (auto [width, once] : {std::pair{2.0, true}, {14.0, false}}) {
        raster::StrokeStyle style;
        style.width = width;
        raster::Outline stroke;
        raster::strokeOutline(zigzag, style, stroke);
        EXPECT_EQ(raster::windsOnce(stroke, room), once) << "zigzag " << width;
    }
}

// Solid paint is drawn by us, groups and gradients by cairo, into the same pixels in turns:
// each must see what the other drew before it and cover it.
TEST(Raster, OursAndCairosDrawingKeepTheStackingOrder) {
    auto document = importSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40pt" height="10pt" viewBox="0 0 40 10">
      <rect x="0" y="0" width="30" height="10" fill="#ff0000"/>
      <rect x="10" y="0" width="30" height="10" fill="#00ff00" style="mix-blend-mode:multiply"/>
      <rect x="20" y="0" width="10" height="10" fill="#0000ff"/>
      <g opacity="0.5"><rect x="25" y="0" width="10" height="10" fill="#ffffff"/></g>
    </svg>)",
                              nullptr);
    Image image = renderImage(*document, 72);
    using testing::pixel;
    EXPECT_EQ(pixel(image, 5, 5), 0xFFFF0000u);   // ours alone
    EXPECT_EQ(pixel(image, 15, 5), 0xFF000000u);  // cairo's multiply of our red by green
    EXPECT_EQ(pixel(image, 22, 5), 0xFF0000FFu);  // ours over cairo's
    std::uint32_t veiled = pixel(image, 27, 5);   // cairo's half white over our blue
    EXPECT_NEAR(static_cast<int>((veiled >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(veiled & 0xFF, 255u);
}

}  // namespace
}  // namespace kelvo::io
