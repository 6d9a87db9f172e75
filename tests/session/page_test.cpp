// Page sizes as people write them, and fitting the page to the art.
#include <gtest/gtest.h>

#include "session/page.h"

namespace kelvo::session {
namespace {

// Tests parsePageSize on names with and without an orientation, on a single number for a square,
// and on sizes in units, along with the inputs it has to reject. It also tests fitPageToArt, which
// resizes the page to the art's bounds plus half the widest stroke and a margin and moves the art
// onto it, and fitArtToPage, which scales art and stroke widths into the page less the margin and
// centres them. The last test covers fitting a zero-height line and centerArtOnPage.
TEST(PageSize, NamesSidesAndUnits) {
    struct Case {
        const char* text;
        float width, height;
    } cases[] = {
        {"Letter", 612, 792},
        {"a4", 595.28f, 841.89f},
        {"A4 landscape", 841.89f, 595.28f},
        {"Tabloid portrait", 792, 1224},
        {"600", 600, 600},
        {"20cm", 566.93f, 566.93f},
        {"210x297mm", 595.28f, 841.89f},
        {"8.5 × 11 in", 612, 792},
        {"800x600px", 600, 450},
        {"2inx100", 144, 100},  // a unit after the first number is its own
        {"300x200 landscape", 300, 200},
    };
    // Sizes are in points. 20cm is 20 / 2.54 × 72 ≈ 566.93 on each side, 800x600px uses 0.75 point
    // per pixel to give 600 × 450, and 300x200 landscape stays as it is because it is already
    // wider than tall.
    for (const Case& c : cases) {
        PageSize size = parsePageSize(c.text);
        EXPECT_NEAR(size.width, c.width, 0.01) << c.text;
        EXPECT_NEAR(size.height, c.height, 0.01) << c.text;
    }
    // The input is rejected when empty, when it is an unknown name, when a side is missing,
    // negative or zero, when it uses an unknown unit, when it is too large, or when the
    // orientation is unknown.
    for (const char* bad : {"", "B5", "10x", "x10", "-5x10", "0", "10x10ft", "1e9", "A4 sideways"})
        EXPECT_THROW(parsePageSize(bad), std::invalid_argument) << bad;
}

TEST(FitPage, MovesTheArtOntoAPageOfItsBoundsWithStrokeAndMargin) {
    doc::Document document;
    doc::ArtId wide = 0, thin = 0;
    // The rectangles reach from x −200 to 60 and from y 0 to 300, so the art is 260 × 300 before
    // padding.
    ASSERT_EQ(document.newRect(-200, 50, 60, 300, false, &wide), doc::Status::ok);
    ASSERT_EQ(document.newRect(0, 0, 10, 10, false, &thin), doc::Status::ok);
    doc::PathStyle thick = document.currentStyle();
    thick.strokeWidth = 4;
    ASSERT_EQ(document.setStyle(wide, thick), doc::Status::ok);

    fitPageToArt(document, 10);
    // The pad is 12 on each side, so the page becomes 284 × 324 and the art's lower-left corner
    // moves to (12, 12).
    const float pad = 2 + 10;  // half the widest stroke, then the margin
    EXPECT_FLOAT_EQ(document.width(), 260 + 2 * pad);
    EXPECT_FLOAT_EQ(document.height(), 300 + 2 * pad);
    EXPECT_EQ(document.bounds(wide), (doc::Rect{pad, 300 + pad, 260 + pad, 50 + pad}));
    EXPECT_EQ(document.bounds(thin), (doc::Rect{200 + pad, 10 + pad, 210 + pad, pad}));
    EXPECT_FLOAT_EQ(document.find(wide)->style.strokeWidth, 4) << "widths stay";
}

TEST(FitPage, ADrawingWithoutArtKeepsItsPage) {
    doc::Document document;
    // With no art there are no bounds to fit, so the default Letter page is kept.
    fitPageToArt(document, 18);
    EXPECT_FLOAT_EQ(document.width(), 612);
    EXPECT_FLOAT_EQ(document.height(), 792);
}

TEST(FitArt, ScalesTheArtWithItsStrokesIntoThePageLessTheMarginAndCentresIt) {
    doc::Document document;  // 612 x 792
    doc::ArtId box = 0;
    ASSERT_EQ(document.newRect(-1000, 0, -900, 50, false, &box), doc::Status::ok);  // 100 x 50, off the page
    doc::PathStyle thick = document.currentStyle();
    thick.strokeWidth = 4;
    ASSERT_EQ(document.setStyle(box, thick), doc::Status::ok);

    // Margin 6 leaves 600 × 780. With its stroke the box is 104 × 54, so the scale is 600 / 104 ≈
    // 5.77 and the height becomes about 311.5.
    fitArtToPage(document, 6);
    // 104 x 54 with the strokes, into 600 x 780: the width decides.
    const float scale = 600.0f / 104;
    doc::Rect r = document.bounds(box);
    EXPECT_NEAR(r.right - r.left, 100 * scale, 0.01);
    EXPECT_NEAR(r.top - r.bottom, 50 * scale, 0.01);
    // The centre of a 612 × 792 page is (306, 396).
    EXPECT_NEAR((r.left + r.right) / 2, 306, 0.01);
    EXPECT_NEAR((r.top + r.bottom) / 2, 396, 0.01);
    EXPECT_NEAR(r.left - 2 * scale, 6, 0.01) << "the stroke's outer edge lies on the margin";
    EXPECT_NEAR(document.find(box)->style.strokeWidth, 4 * scale, 0.01);
    EXPECT_FLOAT_EQ(document.width(), 612) << "the page stays";

    // A margin of 306 on each side leaves no width for the art.
    EXPECT_THROW(fitArtToPage(document, 306), std::invalid_argument) << "no room left";
}

TEST(FitArt, ALineFitsByItsLengthAndCenterOnlyMoves) {
    doc::Document document;
    doc::ArtId line = 0;
    doc::PathStyle hairline = document.currentStyle();
    // With no stroke paint the zero-height rectangle has no stroke to add to its bounds, so only
    // its length of 100 decides the scale.
    hairline.strokePaint = false;
    document.setCurrentStyle(hairline);
    ASSERT_EQ(document.newRect(0, 10, 100, 10, false, &line), doc::Status::ok);  // no height
    fitArtToPage(document, 0);
    doc::Rect r = document.bounds(line);
    EXPECT_NEAR(r.right - r.left, 612, 0.01);
    // A line of zero height sits on the page's middle height once it is centred.
    EXPECT_NEAR(r.top, 396, 0.01);

    doc::ArtId box = 0;
    ASSERT_EQ(document.newRect(0, 0, 10, 20, false, &box), doc::Status::ok);
    centerArtOnPage(document);
    doc::Rect all = document.bounds(line);
    EXPECT_NEAR((all.left + all.right) / 2, 306, 0.01);
    doc::Rect moved = document.bounds(box);
    // Centring moves the box without scaling it, so it stays 10 wide.
    EXPECT_NEAR(moved.right - moved.left, 10, 0.01) << "centring keeps the size";
}

}  // namespace
}  // namespace kelvo::session
