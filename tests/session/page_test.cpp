// Page sizes as people write them, and fitting the page to the art.
#include <gtest/gtest.h>

#include "session/page.h"

namespace kelvo::session {
namespace {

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
    for (const Case& c : cases) {
        PageSize size = parsePageSize(c.text);
        EXPECT_NEAR(size.width, c.width, 0.01) << c.text;
        EXPECT_NEAR(size.height, c.height, 0.01) << c.text;
    }
    for (const char* bad : {"", "B5", "10x", "x10", "-5x10", "0", "10x10ft", "1e9", "A4 sideways"})
        EXPECT_THROW(parsePageSize(bad), std::invalid_argument) << bad;
}

TEST(FitPage, MovesTheArtOntoAPageOfItsBoundsWithStrokeAndMargin) {
    doc::Document document;
    doc::ArtId wide = 0, thin = 0;
    ASSERT_EQ(document.newRect(-200, 50, 60, 300, false, &wide), doc::Status::ok);
    ASSERT_EQ(document.newRect(0, 0, 10, 10, false, &thin), doc::Status::ok);
    doc::PathStyle thick = document.currentStyle();
    thick.strokeWidth = 4;
    ASSERT_EQ(document.setStyle(wide, thick), doc::Status::ok);

    fitPageToArt(document, 10);
    const float pad = 2 + 10;  // half the widest stroke, then the margin
    EXPECT_FLOAT_EQ(document.width(), 260 + 2 * pad);
    EXPECT_FLOAT_EQ(document.height(), 300 + 2 * pad);
    EXPECT_EQ(document.bounds(wide), (doc::Rect{pad, 300 + pad, 260 + pad, 50 + pad}));
    EXPECT_EQ(document.bounds(thin), (doc::Rect{200 + pad, 10 + pad, 210 + pad, pad}));
    EXPECT_FLOAT_EQ(document.find(wide)->style.strokeWidth, 4) << "widths stay";
}

TEST(FitPage, ADrawingWithoutArtKeepsItsPage) {
    doc::Document document;
    fitPageToArt(document, 18);
    EXPECT_FLOAT_EQ(document.width(), 612);
    EXPECT_FLOAT_EQ(document.height(), 792);
}

}  // namespace
}  // namespace kelvo::session
