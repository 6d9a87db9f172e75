// SVG, JSON, PNG and PDF export of small documents.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/paint.h"
#include "io/png_encode.h"
#include "test_documents.h"

namespace kelvo::io {
namespace {

using testing::addRect;
using testing::fillOnly;
using testing::pixel;

// Two layers: "Layer 1" with a four-colour square (multiply, half opacity) and a guide,
// "Top" with a gray-stroked open curve.
struct TwoLayers {
    doc::Document document;
    doc::ArtId square = 0, guide = 0, curve = 0;
    doc::LayerId top = 0;

    TwoLayers() {
        square = addRect(document, 10, 20, 110, 120, fillOnly({doc::kFour, {0.1f, 0.2f, 0.3f, 0.4f}, 0}));
        document.setName(square, "square");
        document.setBlendMode(square, 1);
        document.setOpacity(square, 0.5f);
        guide = addRect(document, 0, 0, 50, 50, fillOnly({doc::kThree, {1, 0, 0, 0}, 0}));
        document.setGuide(guide, true);
        document.insertLayer(0, doc::Placement::aboveAll, &top);
        document.setName(top, "Top");
        document.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, top, &curve);
        document.setAllSegments(curve, {{{0, 0}, {0, 0}, {10, 0}, true}, {{20, 10}, {20, 0}, {20, 10}, true}});
        doc::PathStyle stroke;
        stroke.fillPaint = false;
        stroke.stroke = {doc::kGray, {0.25f, 0, 0, 0}, 0};
        stroke.strokeWidth = 2.5f;
        stroke.lineCap = 1;
        document.setStyle(curve, stroke);
    }
};

TEST(SvgExport, WritesPageLayersPaintAndBlending) {
    TwoLayers fixture;
    std::string svg = exportSvg(fixture.document);
    EXPECT_NE(svg.find("width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\""), std::string::npos);
    auto layer1 = svg.find("inkscape:label=\"Layer 1\"");
    auto top = svg.find("inkscape:label=\"Top\"");
    auto guides = svg.find("inkscape:label=\"Guides\"");
    ASSERT_NE(layer1, std::string::npos);
    ASSERT_NE(top, std::string::npos);
    ASSERT_NE(guides, std::string::npos);
    EXPECT_LT(layer1, top);  // bottom first
    EXPECT_LT(top, guides);
    EXPECT_NE(svg.find("data-kelvo-layer=\"Top\""), std::string::npos);
    // (1 − c)(1 − k) … of cmyk(0.1, 0.2, 0.3, 0.4): #8a7a6b.
    EXPECT_NE(svg.find("<path id=\"square\" opacity=\"0.5\" style=\"mix-blend-mode:multiply\" "
                       "d=\"M10 672L110 672L110 772L10 772Z\" fill=\"#8a7a6b\" data-kelvo-fill=\"cmyk(0.1, 0.2, 0.3, 0.4)\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("d=\"M0 792C10 792 20 792 20 782\" fill=\"none\" stroke=\"#bfbfbf\" data-kelvo-stroke=\"gray(0.25)\" "
                       "stroke-width=\"2.5\" stroke-linecap=\"round\""),
              std::string::npos)
        << svg;
    // The guide is written in the guides layer only, which does not print.
    EXPECT_EQ(svg.find("data-kelvo-guide=\"true\""), svg.rfind("data-kelvo-guide=\"true\""));
    EXPECT_GT(svg.find("data-kelvo-guide=\"true\""), guides);
    EXPECT_NE(svg.find("data-kelvo-guides=\"true\" display=\"none\""), std::string::npos);
}

TEST(SvgExport, CompoundPathIsOnePathWithSubpathsAndItsFillRule) {
    doc::Document document;
    doc::ArtId compound = 0, outer = 0, inner = 0;
    document.newArt(doc::ArtKind::compound, doc::Placement::insideOnTop, 0, &compound);
    document.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, compound, &outer);
    document.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, compound, &inner);
    auto square = [](float a, float b) {
        return std::vector<doc::Segment>{{{a, a}, {a, a}, {a, a}, true}, {{b, a}, {b, a}, {b, a}, true}, {{b, b}, {b, b}, {b, b}, true}};
    };
    document.setAllSegments(outer, square(0, 100));
    document.setAllSegments(inner, square(25, 75));
    document.setClosed(outer, true);
    document.setClosed(inner, true);
    auto style = fillOnly({doc::kThree, {0, 0, 1, 0}, 0});
    style.evenOdd = true;
    document.setStyle(compound, style);
    std::string svg = exportSvg(document);
    EXPECT_NE(svg.find("d=\"M0 792L100 792L100 692ZM25 767L75 767L75 717Z\" fill=\"#0000ff\" fill-rule=\"evenodd\""),
              std::string::npos)
        << svg;
}

TEST(JsonExport, FollowsTheDocumentLayout) {
    TwoLayers fixture;
    auto json = nlohmann::json::parse(exportJson(fixture.document));
    EXPECT_EQ(json["page"], (nlohmann::json{{"width", 612}, {"height", 792}}));
    EXPECT_EQ(json["colourModel"], 2);
    ASSERT_EQ(json["layers"].size(), 2u);
    EXPECT_EQ(json["layers"][0]["name"], "Layer 1");
    EXPECT_EQ(json["layers"][1]["name"], "Top");
    const auto& square = json["layers"][0]["art"][0];
    EXPECT_EQ(square["type"], "path");
    EXPECT_EQ(square["id"], "square");
    EXPECT_EQ(square["closed"], true);
    EXPECT_EQ(square["guide"], false);
    EXPECT_EQ(square["opacity"], 0.5);
    EXPECT_EQ(square["blendMode"], 1);
    ASSERT_EQ(square["segments"].size(), 4u);
    EXPECT_EQ(square["segments"][0],
              (nlohmann::json{{"anchor", {10, 120}}, {"in", {10, 120}}, {"out", {10, 120}}, {"corner", true}}));
    const auto& style = square["style"];
    EXPECT_EQ(style["fillPaint"], true);
    EXPECT_EQ(style["strokePaint"], false);
    EXPECT_EQ(style["fill"]["kind"], 1);
    EXPECT_EQ(style["fill"]["channels"].size(), 4u);
    EXPECT_FLOAT_EQ(style["fill"]["channels"][3].get<float>(), 0.4f);
    EXPECT_EQ(style["strokeWidth"], 1);
    EXPECT_EQ(json["layers"][0]["art"][1]["guide"], true);
    EXPECT_EQ(json["layers"][1]["art"][0]["style"]["stroke"], (nlohmann::json{{"kind", 0}, {"channels", {0.25}}}));
}

TEST(JsonExport, ContainersListTheirChildren) {
    doc::Document document;
    doc::ArtId group = 0, child = 0, compound = 0, piece = 0;
    document.newArt(doc::ArtKind::group, doc::Placement::insideOnTop, 0, &group);
    document.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, group, &child);
    document.newArt(doc::ArtKind::compound, doc::Placement::insideOnTop, group, &compound);
    document.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, compound, &piece);
    auto json = nlohmann::json::parse(exportJson(document));
    const auto& art = json["layers"][0]["art"];
    ASSERT_EQ(art.size(), 1u);
    EXPECT_EQ(art[0]["type"], "group");
    ASSERT_EQ(art[0]["children"].size(), 2u);
    EXPECT_EQ(art[0]["children"][0]["type"], "path");
    EXPECT_EQ(art[0]["children"][1]["type"], "compound");
    EXPECT_EQ(art[0]["children"][1]["children"][0]["type"], "path");
}

TEST(JsonExport, SymbolInstancesAndEnvelopesShowTheirPaths) {
    doc::Document document;
    doc::ArtId square = addRect(document, 0, 0, 10, 10, fillOnly({doc::kThree, {0, 1, 0, 0}, 0}));
    int symbol = -1;
    ASSERT_EQ(document.newSymbolFromArt(square, &symbol), doc::Status::ok);
    ASSERT_EQ(document.transform(square, {1, 0, 0, 1, 100, 0}, 1), doc::Status::ok);
    doc::ArtId source = addRect(document, 200, 200, 300, 300, fillOnly({doc::kThree, {1, 0, 0, 0}, 0}));
    doc::ArtId shape = 0, envelope = 0;
    document.newOval(200, 200, 300, 300, false, &shape);
    ASSERT_EQ(document.makeEnvelope(source, shape, &envelope), doc::Status::ok);

    auto json = nlohmann::json::parse(exportJson(document));
    const auto& art = json["layers"][0]["art"];
    ASSERT_EQ(art.size(), 2u);
    EXPECT_EQ(art[0]["type"], "symbol");
    EXPECT_EQ(art[0]["symbol"], document.symbols()[symbol].name);
    ASSERT_EQ(art[0]["children"].size(), 1u);
    EXPECT_EQ(art[0]["children"][0]["segments"][0]["anchor"], (nlohmann::json{100, 10}));
    EXPECT_EQ(art[1]["type"], "envelope");
    EXPECT_EQ(art[1]["children"].size(), 1u);

    // The SVG defines the symbol once and places it with <use>.
    std::string svg = exportSvg(document);
    EXPECT_NE(svg.find("<symbol id=\"kelvo-symbol-0\""), std::string::npos);
    EXPECT_NE(svg.find("<use xlink:href=\"#kelvo-symbol-0\" transform=\"matrix(1 0 0 1 100 0)\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("data-kelvo-envelope"), std::string::npos);

    // Read back, the instance shows its square where the placement put it.
    auto back = importSvg(svg, nullptr);
    std::vector<doc::Point> corners;
    back->forEach([&](const doc::Art& art) {
        if (art.kind == doc::ArtKind::path && art.segments.size() == 4) corners.push_back(art.segments[0].anchor);
    });
    ASSERT_FALSE(corners.empty());
    EXPECT_EQ(corners.front(), (doc::Point{100, 10}));
}

TEST(ImageExport, DrawsPaintFlippedOnATransparentPage) {
    doc::Document document;
    document.setPage(100, 50);
    addRect(document, 0, 0, 50, 25, fillOnly({doc::kFour, {0, 1, 1, 0}, 0}));  // bottom left, red
    doc::ArtId guide = addRect(document, 50, 0, 100, 50, fillOnly({doc::kThree, {0, 0, 1, 0}, 0}));
    document.setGuide(guide, true);
    Image image = renderImage(document, 144);  // 2 pixels per point
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    EXPECT_EQ(pixel(image, 10, 90), 0xFFFF0000u);  // artwork y up: the square is at the bottom
    EXPECT_EQ(pixel(image, 10, 10), 0x00000000u);  // transparent background
    EXPECT_EQ(pixel(image, 150, 50), 0x00000000u);  // guides do not print
}

TEST(ImageExport, OpacityAndBlendingModesComposite) {
    doc::Document document;
    document.setPage(10, 10);
    addRect(document, 0, 0, 10, 10, fillOnly({doc::kThree, {1, 1, 0, 0}, 0}));  // yellow
    doc::ArtId cyan = addRect(document, 0, 0, 5, 10, fillOnly({doc::kThree, {0, 1, 1, 0}, 0}));
    document.setBlendMode(cyan, 1);  // multiply: yellow × cyan = green
    doc::ArtId black = addRect(document, 5, 0, 10, 10, fillOnly({doc::kGray, {1, 0, 0, 0}, 0}));
    document.setOpacity(black, 0.5f);
    Image image = renderImage(document, 72);
    EXPECT_EQ(pixel(image, 2, 5), 0xFF00FF00u);
    std::uint32_t half = pixel(image, 7, 5);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(half & 0xFF, 0u);
}

TEST(ImageExport, HiddenLayersAreNotDrawn) {
    doc::Document document;
    document.setPage(10, 10);
    addRect(document, 0, 0, 10, 10, fillOnly({doc::kThree, {1, 0, 0, 0}, 0}));
    document.setLayerHidden(document.layers().front(), true);
    Image image = renderImage(document, 72);
    EXPECT_EQ(pixel(image, 5, 5), 0u);
}

TEST(ImageExport, PngAndPdfAreWellFormed) {
    TwoLayers fixture;
    std::string png = exportPng(fixture.document, 36);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::string pdf = exportPdf(fixture.document);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/MediaBox [0 0 612 792]"), std::string::npos);
}

TEST(ImageExport, RefusesUnusableResolutions) {
    doc::Document document;
    for (double dpi : {0.0, -72.0, std::nan(""), 1e9}) EXPECT_THROW(renderImage(document, dpi), Error) << dpi;
}

// Art is skipped where it cannot show, so what it can reach counts: here a miter join
// reaching 15 pt into the page from a path that lies wholly left of it, drawn directly and
// through a half-transparent group (whose surface covers only its art).
TEST(ImageExport, StrokesReachingInFromOffThePageAreDrawn) {
    for (const char* opacity : {"1", "0.5"}) {
        auto document = importSvg(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100pt" height="100pt" viewBox="0 0 100 100">
          <path d="M -50 42 L -10 50 L -50 58" fill="none" stroke="#0000ff" stroke-width="10" stroke-miterlimit="10" opacity=")") +
                                      opacity + "\"/></svg>",
                                  nullptr);
        Image image = renderImage(*document, 72);
        std::uint32_t tip = pixel(image, 4, 50);
        EXPECT_EQ(tip & 0x00FFFF00u, 0u) << opacity;  // blue only
        EXPECT_NEAR(static_cast<double>(tip & 0xFF), 255 * std::stod(opacity), 1) << opacity;
    }
}

// The image is drawn in bands of rows: art that is the same in every row, including a
// gradient and an isolated group, comes out the same in every row.
TEST(ImageExport, ArtCrossingBandsHasNoSeams) {
    auto document = importSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="500pt" height="100pt" viewBox="0 0 500 100">
      <defs><linearGradient id="across"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient></defs>
      <rect x="10" y="0" width="480" height="100" fill="url(#across)"/>
      <g opacity="0.5"><rect x="100" y="0" width="200" height="100" fill="#00ff00"/><rect x="200" y="0" width="200" height="100"/></g>
    </svg>)svg",
                              nullptr);
    Image image = renderImage(*document, 288);  // 2000 × 400 pixels, several bands
    ASSERT_EQ(image.height, 400);
    auto row = [&](int y) { return std::vector<std::uint32_t>(image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width); };
    std::vector<std::uint32_t> first = row(0);
    EXPECT_NE(first[250 * 4], first[350 * 4]);  // the group's two rectangles differ
    for (int y = 1; y < image.height; ++y) ASSERT_TRUE(row(y) == first) << "row " << y;
}

// A region of the plane is the same crop of the page's image when its corner falls on a whole
// pixel: solid paint (our own rasterizer), a half-transparent group (cairo) and a blurred kept
// element reaching across bands (librsvg) pixel for pixel; a gradient within one level of a
// channel and kept text within a few, for cairo computes them from pixel positions it keeps to
// 1/65536 of a pixel. The regions' bands start on other rows than the page's. Past the page's
// edges the art there is drawn.
TEST(ImageExport, ARegionIsTheSameCropOfThePage) {
    auto document = importSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200pt" height="150pt" viewBox="0 0 200 150">
      <defs><linearGradient id="across"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
        <filter id="soft"><feGaussianBlur stdDeviation="3"/></filter></defs>
      <rect x="5" y="5" width="120" height="60" fill="url(#across)"/>
      <path d="M 20 140 C 60 20 120 160 190 30" fill="none" stroke="#208040" stroke-width="3.3"/>
      <g opacity="0.5"><circle cx="100" cy="80" r="50" fill="#ffcc00"/><rect x="90" y="40" width="80" height="30" fill="#003366"/></g>
      <ellipse cx="60" cy="100" rx="30" ry="45" fill="#aa2255" filter="url(#soft)"/>
      <text x="110" y="120" font-size="24" fill="#111111">Kelvo</text>
      <rect x="-30" y="60" width="20" height="20" fill="#00ff00"/><rect x="205" y="-25" width="15" height="15" fill="#ff00ff"/>
    </svg>)svg",
                              nullptr);
    const double scale = 4;  // the page is 800 × 600 pixels, in two bands
    const Image page = renderImage(*document, 72 * scale);
    ASSERT_EQ(page.width, 800);
    // How far a channel may be off: in the gradient one level, in the text a few (its glyphs
    // are placed to a fraction of a pixel), elsewhere none. In the page's pixels.
    auto allowed = [](int x, int y) { return x < 500 && y < 260 ? 1 : x >= 440 && y >= 380 && y < 500 ? 4 : 0; };
    auto channelsApart = [](std::uint32_t a, std::uint32_t b) {
        int most = 0;
        for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    };
    struct Case {
        double left, top;
        long long width, height;
    };
    for (const Case& c : {Case{0, 0, 800, 600}, Case{10.25, 20.5, 500, 400}, Case{150, 100, 200, 200}, Case{33.5, 0.75, 7, 590}}) {
        const Image region = renderRegion(*document, Region{c.left, c.top, scale, c.width, c.height});
        ASSERT_EQ(region.width, c.width);
        ASSERT_EQ(region.height, c.height);
        const int x0 = static_cast<int>(c.left * scale), y0 = static_cast<int>(c.top * scale);
        std::size_t differ = 0, nearly = 0;
        for (int y = 0; y < region.height; ++y)
            for (int x = 0; x < region.width; ++x) {
                const int apart = channelsApart(region.pixels[static_cast<std::size_t>(y) * region.width + x],
                                                page.pixels[static_cast<std::size_t>(y0 + y) * page.width + x0 + x]);
                if (apart > allowed(x0 + x, y0 + y)) ++differ;
                else if (apart > 0) ++nearly;
            }
        EXPECT_EQ(differ, 0u) << c.left << ", " << c.top;
        EXPECT_LT(nearly, static_cast<std::size_t>(region.width * region.height / 50)) << c.left << ", " << c.top;
    }
    // Around the page: the green square left of it and the magenta one above its right.
    const Image around = renderImage(*document, 72);
    const Image wide = renderRegion(*document, Region{-40, -40, 1, 280, 230});
    EXPECT_EQ(wide.pixels[static_cast<std::size_t>(70 + 40) * wide.width + (-20 + 40)], 0xFF00FF00u);
    EXPECT_EQ(wide.pixels[static_cast<std::size_t>(-20 + 40) * wide.width + (210 + 40)], 0xFFFF00FFu);
    for (int y = 0; y < around.height; ++y)
        for (int x = 0; x < around.width; ++x)
            ASSERT_EQ(wide.pixels[static_cast<std::size_t>(y + 40) * wide.width + x + 40], around.pixels[static_cast<std::size_t>(y) * around.width + x])
                << x << ", " << y;
}

TEST(ImageExport, RefusesUnusableRegions) {
    doc::Document document;
    const double nan = std::nan(""), inf = INFINITY;
    for (const Region& region : {Region{0, 0, 1, 0, 10}, Region{0, 0, 1, 10, -1}, Region{0, 0, 1, 40000, 10}, Region{0, 0, 1, 20000, 20000},
                                 Region{0, 0, 0, 10, 10}, Region{0, 0, nan, 10, 10}, Region{0, 0, 40, 10, 10}, Region{nan, 0, 1, 10, 10},
                                 Region{0, inf, 1, 10, 10}, Region{1e12, 0, 1, 10, 10}}) {
        try {
            renderRegion(document, region);
            ADD_FAILURE() << region.left << " " << region.top << " " << region.scale << " " << region.width << " " << region.height;
        } catch (const Error& refused) {
            EXPECT_EQ(std::string(refused.what()).find('\n'), std::string::npos);
        }
    }
}

// Straight RGBA bytes of a PNG as libpng decodes it; empty when it cannot.
std::vector<std::uint8_t> decodedPng(const std::string& png, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    bool read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (!read || static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) return {};
    return rgba;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The PNG cairo's own writer makes of the same pixels.
std::string cairoPng(Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    std::string png;
    EXPECT_EQ(cairo_surface_write_to_png_stream(surface, appendTo, &png), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return png;
}

TEST(ImageExport, PngHasTheStraightColoursOfTheRenderedPixels) {
    // Every alpha with colours from 0 to the alpha, at an odd width.
    Image everyAlpha{257, 3, {}};
    for (int y = 0; y < everyAlpha.height; ++y)
        for (std::uint32_t x = 0; x < 257; ++x) {
            std::uint32_t alpha = x % 256, r = alpha * y / 2, g = (alpha * 37 + x) % (alpha + 1), b = alpha - r;
            everyAlpha.pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
        }
    // Noise, which packs so badly that the data takes several chunks.
    Image noise{400, 300, {}};
    std::mt19937 random(7);
    for (int i = 0; i < noise.width * noise.height; ++i) {
        std::uint32_t alpha = random() % 256, r = random() % (alpha + 1), g = random() % (alpha + 1), b = random() % (alpha + 1);
        noise.pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
    }
    auto encoded = [](const Image& image) {
        return encodePng(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), image.width, image.height, image.width * 4);
    };
    // A page with half-transparent art and antialiased edges, 315 pixels wide.
    TwoLayers page;
    Image rendered = renderImage(page.document, 37);
    ASSERT_EQ(rendered.width, 315);
    struct Case {
        const char* name;
        Image& image;
        std::string png;
    } cases[] = {{"every alpha", everyAlpha, encoded(everyAlpha)},
                 {"noise", noise, encoded(noise)},
                 {"rendered page", rendered, exportPng(page.document, 37)}};
    for (Case& c : cases) {
        std::vector<std::uint8_t> ours = decodedPng(c.png, c.image.width, c.image.height);
        ASSERT_FALSE(ours.empty()) << c.name;
        EXPECT_TRUE(ours == decodedPng(cairoPng(c.image), c.image.width, c.image.height)) << c.name;
    }
}


// ---- Numbers written back as they were read

// The `d` attribute of the first path of an SVG text.
std::string firstPathData(const std::string& svg) {
    std::size_t at = svg.find(" d=\"");
    if (at == std::string::npos) return {};
    at += 4;
    return svg.substr(at, svg.find('"', at) - at);
}

std::string pageSvg(const std::string& height, const std::string& pathData) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"612pt\" height=\"" + height + "pt\" viewBox=\"0 0 612 " +
           height + "\"><path d=\"" + pathData + "\" fill=\"#808080\"/></svg>";
}

TEST(NumberRoundTrip, CoordinatesComeBackAsTheyWereRead) {
    // Up to 7 significant digits, as x and as the flipped y, on a whole and a fractional page
    // height; each is written in the form the writer would choose for it anyway.
    const char* numbers[] = {"87.01",   "0.1",    "123.4567", "1234567", "0.001234", "9.999999", "8589935",
                             "-3.25",   "0.0009876543", "704.9999", "611.9999", "1e-05", "0", "-0.5"};
    for (const char* height : {"792", "841.89"})
        for (const char* number : numbers) {
            std::string x = number, y = number;
            std::string data = "M" + x + " " + y + "L1 2";
            std::vector<std::string> warnings;
            auto document = importSvg(pageSvg(height, data), &warnings);
            ASSERT_TRUE(document) << number;
            EXPECT_EQ(firstPathData(exportSvg(*document)), data) << "height " << height << ", number " << number;
        }
}

TEST(NumberText, EachNumberIsWrittenInTheFormOfItsKind) {
    // What the writer chooses, on the quick paths and off them: a float as its shortest text
    // (ties to the even digit, the exponent form where it is shorter), a number read from a
    // file as read, a rounding error of a few units in the last place rounded away.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{87.01f, "87.01"},          {29828.8125f, "29828.812"},    {-62379.8125f, "-62379.812"},
                 {100000.0f, "1e+05"},       {0.0001f, "1e-04"},            {0.001f, "0.001"},
                 {1.0f / 3, "0.33333334"},   {-0.0f, "0"},                  {87.01, "87.01"},
                 {1234567.0, "1234567"},     {1e6 + 0.5, "1000000.5"},      {1e6, "1e+06"},
                 {0.1 + 0.2, "0.3"},         {0.1 + 0.7, "0.8"},            {1.0 / 3, "0.333333333333333"},
                 {704.99, "704.99"},         {-0.001234, "-0.001234"},      {123456.789, "123456.789"},
                 // Rounding errors where the units in the last place are widest for the digits.
                 {std::nextafter(1019.227, 0.0), "1019.227"}, {std::nextafter(1048267.1, 0.0), "1048267.1"}};
    for (const Case& c : cases) {
        char buffer[kMaxNumberText];
        EXPECT_EQ(std::string(buffer, writeCoordinate(buffer, c.value)), c.text) << c.value;
    }
    // A page y comes back as it was read, whatever the page height.
    for (double height : {792.0, 841.89, 1e4 / 3})
        for (double y : {87.01, 0.5, 1234.5678, 9.999999}) {
            char buffer[kMaxNumberText];
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.8g", y);
            EXPECT_EQ(std::string(buffer, writeFlipped(buffer, height, height - y)), expected) << height << " " << y;
        }
}

TEST(NumberRoundTrip, JsonShowsTheArtworkValueAndNewNumbersAreShortest) {
    std::vector<std::string> warnings;
    auto imported = importSvg(pageSvg("792", "M87.01 87.01L1 2"), &warnings);
    std::string json = exportJson(*imported);
    EXPECT_NE(json.find("\"anchor\":[87.01,704.99]"), std::string::npos) << json;

    // Numbers the plug-ins make are floats: written as the shortest text of the float.
    doc::Document document;
    doc::ArtId path = 0;
    document.newArt(doc::ArtKind::path, doc::Placement::aboveAll, 0, &path);
    document.setAllSegments(path, {{{0.1f, 0.3f}, {0.1f, 0.3f}, {0.1f, 0.3f}, true},
                                   {{1.0f / 3, 100.7f}, {1.0f / 3, 100.7f}, {1.0f / 3, 100.7f}, true}});
    EXPECT_EQ(firstPathData(exportSvg(document)), "M0.1 791.7L0.33333334 691.3");
    EXPECT_NE(exportJson(document).find("\"anchor\":[0.1,0.3]"), std::string::npos);
}

// ---- PDF

std::string inflated(const std::string& pdf, std::size_t from) {
    std::size_t begin = pdf.find("stream\n", from) + 7;
    std::size_t end = pdf.find("\nendstream", begin);
    std::string out(64 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(pdf.data() + begin),
                         end - begin),
              Z_OK);
    out.resize(size);
    return out;
}

std::string pageContent(const std::string& pdf) { return inflated(pdf, pdf.find("5 0 obj")); }

TEST(PdfExport, ColoursKeepTheirKindAndStraightEdgesAreLines) {
    TwoLayers fixture;  // four-colour square (multiply, half opacity), gray curve, a guide
    doc::ArtId rgb = addRect(fixture.document, 200, 200, 300, 300, fillOnly({doc::kThree, {1, 0.5f, 0, 0}, 0}));
    doc::PathStyle stroked = fixture.document.find(rgb)->style;
    stroked.strokePaint = true;
    stroked.stroke = {doc::kFour, {0, 0, 0, 1}, 0};
    stroked.strokeWidth = 3;
    fixture.document.setStyle(rgb, stroked);
    std::string pdf = exportPdf(fixture.document);
    std::string content = pageContent(pdf);
    // The square: a single paint, its opacity and mode from a graphics state.
    EXPECT_NE(content.find("q /G0 gs\n0.1 0.2 0.3 0.4 k\n10 120 m\n110 120 l\n110 20 l\n10 20 l\nh\nf\nQ"), std::string::npos)
        << content;
    EXPECT_NE(pdf.find("/G0 << /Type /ExtGState /CA 0.5 /ca 0.5 /BM /Multiply >>"), std::string::npos);
    EXPECT_NE(content.find("1 0.5 0 rg\n0 0 0 1 K\n3 w\n0 J\n200 300 m\n300 300 l\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0.75 G\n2.5 w\n1 J\n4 M\n0 0 m\n10 0 20 0 20 10 c\nS"), std::string::npos) << content;
    EXPECT_EQ(content.find("50 50"), std::string::npos) << "guides are not drawn";
}

TEST(PdfExport, OpacityOverFillAndStrokeIsOneGroup) {
    doc::Document document;
    doc::PathStyle style;  // white fill, black stroke
    doc::ArtId square = addRect(document, 10, 10, 50, 50, style);
    document.setOpacity(square, 0.25f);
    std::string pdf = exportPdf(document);
    EXPECT_NE(pageContent(pdf).find("q /G0 gs\n/X0 Do\nQ"), std::string::npos);
    std::string group = inflated(pdf, pdf.find("/Subtype /Form"));
    EXPECT_NE(group.find("B\n"), std::string::npos) << group;
    EXPECT_NE(pdf.find("/Group << /Type /Group /S /Transparency /I true >>"), std::string::npos);
}

// Runs a command; true when it exits 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A page whose content runs to megabytes is compressed as it is drawn, piece by piece, into one
// stream; the file written goes out the same way and is the same PDF.
TEST(PdfExport, LongContentIsOneStreamMadeAsItIsDrawn) {
    doc::Document document;
    constexpr int kPaths = 40000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0, 600);
    for (int i = 0; i < kPaths; ++i) {
        const float x = at(random), y = at(random);
        addRect(document, x, y, x + at(random) / 50, y + at(random) / 50,
                fillOnly({doc::kThree, {static_cast<float>(i % 7) / 7, 0.5f, 0, 0}, 0}));
    }
    std::string pdf = exportPdf(document);
    std::string content = pageContent(pdf);
    // More than a megabyte even compressed: several pieces of both.
    ASSERT_GT(pdf.size(), std::size_t{1} << 20);
    ASSERT_GT(content.size(), std::size_t{2} << 20);
    std::size_t fills = 0;
    for (std::size_t at = content.find("\nf\n"); at != std::string::npos; at = content.find("\nf\n", at + 1)) ++fills;
    EXPECT_EQ(fills, std::size_t{kPaths});

    char folder[] = "/tmp/kelvo-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/long.pdf";
    writeDocument(document, file);
    EXPECT_EQ(readFile(file), pdf);
    EXPECT_TRUE(run("qpdf --check " + file));
    std::filesystem::remove_all(folder);
}

TEST(PdfExport, ValidAndRendersLikeThePng) {
    if (!run("command -v qpdf") || !run("command -v pdftoppm")) GTEST_SKIP() << "qpdf or pdftoppm missing";
    // Curves, lines, strokes, an even-odd compound path, blending, and group opacity.
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200pt" height="150pt" viewBox="0 0 200 150">
      <rect x="0" y="0" width="200" height="150" fill="#f0e0c0"/>
      <circle cx="60" cy="60" r="40" fill="#2060c0" stroke="#000000" stroke-width="6"/>
      <path d="M100 20 L190 20 L190 110 L100 110 Z M120 40 L170 40 L170 90 L120 90 Z" fill="#c03020" fill-rule="evenodd"/>
      <rect x="40" y="80" width="120" height="50" fill="#20a040" style="mix-blend-mode:multiply"/>
      <g opacity="0.5"><rect x="10" y="100" width="60" height="40" fill="#ffffff" stroke="#000000" stroke-width="8"/></g>
      <path d="M10 10 C 60 0, 140 150, 190 140" fill="none" stroke="#8040a0" stroke-width="4" stroke-linecap="round"/>
    </svg>)";
    std::vector<std::string> warnings;
    auto document = importSvg(svg, &warnings);
    char folder[] = "/tmp/kelvo-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder;
    {
        std::ofstream(dir + "/out.pdf", std::ios::binary) << exportPdf(*document);
    }
    EXPECT_TRUE(run("qpdf --check " + dir + "/out.pdf"));
    ASSERT_TRUE(run("pdftoppm -r 72 -singlefile " + dir + "/out.pdf " + dir + "/page"));
    std::string ppm = readFile(dir + "/page.ppm");
    run("rm -rf " + dir);
    int width = 0, height = 0, maximum = 0, consumed = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed), 3);
    std::size_t data = static_cast<std::size_t>(consumed) + 1;
    Image image = renderImage(*document, 72);
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    // Our PNG over white paper against poppler's page: edges differ by anti-aliasing only.
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t ours = pixel(image, x, y);
            int alpha = static_cast<int>(ours >> 24);
            for (int c = 0; c < 3; ++c) {
                int mine = static_cast<int>((ours >> (16 - 8 * c)) & 0xFF) + 255 - alpha;
                int theirs = static_cast<unsigned char>(ppm[data + (static_cast<std::size_t>(y) * width + x) * 3 + c]);
                if (std::abs(mine - theirs) > 48) {
                    ++differing;
                    break;
                }
            }
        }
    EXPECT_LT(differing, width * height / 100) << differing << " of " << width * height << " pixels differ";
}

}  // namespace
}  // namespace kelvo::io
