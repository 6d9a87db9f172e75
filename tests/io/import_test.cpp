// SVG import: page sizing, geometry, transforms, styles, references and the round trip.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/svg_parse.h"
#include "test_documents.h"

namespace kelvo::io {
namespace {

// Every test that loads through this helper gets the file name "test.svg", which is why the
// expected warnings and error messages below begin with "test.svg". Passing null for warnings lets
// a test ignore them.
std::unique_ptr<doc::Document> load(const std::string& svg, std::vector<std::string>* warnings = nullptr) {
    return importSvg(svg, warnings, "test.svg");
}

// The top-level art of the first layer.
std::vector<const doc::Art*> topArt(const doc::Document& document) {
    std::vector<const doc::Art*> out;
    // Each child id of the first layer is resolved through find, in the layer's stored order.
    // Nested art is not walked, so a group counts once.
    for (doc::ArtId id : document.find(document.layers().front())->children) out.push_back(document.find(id));
    return out;
}

const doc::Art& onlyArt(const doc::Document& document) {
    auto art = topArt(document);
    // EXPECT rather than ASSERT, so a wrong count is reported and the test goes on. at(0) then
    // throws std::out_of_range on an empty layer instead of reading past the vector.
    EXPECT_EQ(art.size(), 1u);
    return *art.at(0);
}

std::string wrap(const std::string& body) {
    // A viewBox of 200 × 100 with no width or height makes one user unit one point. The page is
    // 200 × 100 pt, and a point at SVG y lands at page y = 100 − y. The xlink namespace is
    // declared so that xlink:href in the bodies parses.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 200 100\">" +
           body + "</svg>";
}

TEST(SvgImport, PageSizeFollowsWidthHeightAndViewBox) {
    struct Case {
        const char* attributes;
        float width, height;
    } cases[] = {
        {"width=\"200\" height=\"100\"", 150, 75},  // px
        {"width=\"2in\" height=\"1in\"", 144, 72},
        {"width=\"25.4mm\" height=\"2.54cm\"", 72, 72},
        {"width=\"10pc\" height=\"30pt\"", 120, 30},
        {"viewBox=\"0 0 300 200\"", 300, 200},  // one user unit is one point
        {"", 612, 792},
        {"width=\"100pt\" viewBox=\"0 0 50 25\"", 100, 50},  // height from the viewBox's proportions
        {"width=\"100%\" height=\"100%\" viewBox=\"0 0 40 30\"", 40, 30},
    };
    for (const auto& c : cases) {
        // A self-closing root with no content, so only the page size and colour model are under
        // test.
        auto document = load(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.attributes + "/>");
        EXPECT_FLOAT_EQ(document->width(), c.width) << c.attributes;
        EXPECT_FLOAT_EQ(document->height(), c.height) << c.attributes;
        // Every plain SVG file in this table reads with colour model 1; the host round trip
        // further down expects 2.
        EXPECT_EQ(document->colourModel(), 1) << c.attributes;
    }
}

TEST(SvgImport, APageLengthThatIsNotPositiveIsWarnedOfAndTheFallbackNamed) {
    struct Case {
        const char* attributes;
        float width, height;
        const char* warning;
    } cases[] = {
        {"width=\"-100\"", 612, 792, "width=\"-100\" is not a positive length; ignored"},
        {"width=\"0\" height=\"30pt\" viewBox=\"0 0 40 30\"", 40, 30, "width=\"0\" is not a positive length; ignored"},
        {"width=\"100pt\" height=\"-5mm\" viewBox=\"0 0 50 25\"", 100, 50, "height=\"-5mm\" is not a positive length; ignored"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        auto document = importSvg(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.attributes + "/>", &warnings, "page.svg");
        EXPECT_FLOAT_EQ(document->width(), c.width) << c.attributes;
        EXPECT_FLOAT_EQ(document->height(), c.height) << c.attributes;
        // Each case has exactly one bad length, so exactly one warning is expected.
        ASSERT_EQ(warnings.size(), 1u) << c.attributes;
        // Matched with find, not equality, because the message carries a prefix before the
        // attribute text.
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // The warning names the 612 × 792 fallback even in the cases where the viewBox gives a
        // different size.
        EXPECT_NE(warnings[0].find("else 612 x 792 pt"), std::string::npos) << warnings[0];
    }
}

// A text in an 8-bit encoding other than UTF-8 is read as that encoding: the SVG written back is
// UTF-8 and says so; an encoding this machine cannot read, or bytes outside it, refuse the file.
TEST(SvgImport, TextInAnotherEncodingIsConvertedToUtf8) {
    const std::string cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2";  // "Привет" in Windows-1251
    const std::string body = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\"><title>" + cyrillic +
                             "</title><text x=\"10\" y=\"50\">" + cyrillic + "</text></svg>";
    auto document = load("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n" + body);
    const std::string svg = exportSvg(*document);
    // The exported text element must hold the converted UTF-8 bytes in place of the source bytes.
    EXPECT_NE(svg.find("<text x=\"10\" y=\"50\">\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82</text>"), std::string::npos) << svg;
    // None of the source's 8-bit bytes may survive into the UTF-8 output.
    EXPECT_EQ(svg.find(cyrillic), std::string::npos);
    // The encoding declaration is not copied into the export, since the output is UTF-8.
    EXPECT_EQ(svg.find("1251"), std::string::npos);
    struct Refused {
        const char* declaration;
        const char* error;
    } refused[] = {
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>", "test.svg: the text's encoding \"no-such-encoding\" cannot be read"},
        {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "test.svg: byte "},
    };
    for (const auto& r : refused) {
        try {
            // A 0xff byte is appended after the closing tag. Both declarations must refuse the
            // file before any document is returned.
            load(std::string(r.declaration) + "\n" + body + "\xff");
            // Reached only if load did not throw.
            ADD_FAILURE() << r.declaration;
        } catch (const Error& error) {
            // rfind with position 0 is a prefix test. Only the start of the message is fixed,
            // because the byte error goes on to describe the byte.
            EXPECT_EQ(std::string(error.what()).rfind(r.error, 0), 0u) << error.what();
            // The message must fit on one line.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

// Entities the file declares come back where it uses them: values, elements, entities within
// entities; a comment keeps its text, an external entity is not read, and a file whose entities
// nest past the limit or grow past the file limit is refused in one line.
TEST(SvgImport, EntitiesOfTheInternalSubsetAreExpanded) {
    // A DOCTYPE whose internal subset is opened by "[", so each test input goes on to declare
    // entities and close the subset with "]>".
    const std::string doctype = "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n";
    std::vector<std::string> warnings;
    // "fill" expands to green, and "two" to two rects, the first of which uses &fill; itself.
    // "far" is an external entity that is declared but never used. The &two; inside the comment
    // must stay comment text.
    auto document = load(doctype + "  <!ENTITY fill \"green\">\n  <!ENTITY two '<rect width=\"5\" height=\"5\" fill=\"&fill;\"/><rect x=\"9\" width=\"5\" height=\"5\"/>'>\n"
                         "  <!ENTITY far SYSTEM \"http://example.invalid/far.xml\">\n]>\n" +
                             wrap("<g>&two;</g><rect y=\"20\" width=\"5\" height=\"5\" fill=\"&fill;\"/><!-- &two; -->"),
                         &warnings);
    // The streamed message, and so warnings.front(), is only evaluated when the expectation fails,
    // that is when the list is not empty.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string svg = exportSvg(*document);
    std::size_t greens = 0;
    // Counts non-overlapping occurrences by restarting one character past each hit.
    for (std::size_t at = svg.find("fill=\"#008000\""); at != std::string::npos; at = svg.find("fill=\"#008000\"", at + 1)) ++greens;
    // Two green fills: the first rect from &two; and the rect at y = 20. The second rect of &two;
    // has no fill, and the comment adds no elements.
    EXPECT_EQ(greens, 2u) << svg;
    // The group and the loose rect; the comment makes no art.
    ASSERT_EQ(topArt(*document).size(), 2u);
    // Both rects expanded from &two; land inside the group.
    EXPECT_EQ(topArt(*document)[0]->children.size(), 2u);

    struct Refused {
        std::string entities, use, error;
    } refused[] = {
        {"<!ENTITY a \"&a;\">", "&a;", "test.svg: entities refer to each other more than 16 deep"},
        {"<!ENTITY a \"xxxxxxxxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;\">",
         "<title>&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;</title>", "test.svg: its entities expand past 256 MiB"},
    };
    for (const Refused& r : refused) {
        try {
            // The refused declarations sit in the same subset, which "]>" closes.
            load(doctype + r.entities + "]>" + wrap(r.use));
            ADD_FAILURE() << r.entities;
        } catch (const Error& error) {
            // Here the whole message is fixed, not only its prefix.
            EXPECT_EQ(std::string(error.what()), r.error);
        }
    }
}

TEST(SvgImport, ViewBoxMapsOntoThePageWithYUp) {
    // 200 × 100 px page (150 × 75 pt); the viewBox is scaled by 1.5 and centred (xMidYMid meet).
    auto document = load("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 50 50\">"
                         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>");
    const auto& rect = onlyArt(*document);
    // A plain rect gives four anchors, starting at the top left, and is closed.
    ASSERT_EQ(rect.segments.size(), 4u);
    EXPECT_EQ(rect.segments[0].anchor, (doc::Point{37.5f, 75}));  // top left
    EXPECT_EQ(rect.segments[2].anchor, (doc::Point{52.5f, 60}));  // bottom right
    EXPECT_TRUE(rect.closed);
}

TEST(SvgImport, ShapesBecomeCubicPaths) {
    struct Case {
        const char* element;
        std::size_t segments;
        bool closed;
    } cases[] = {
        {"<rect width=\"10\" height=\"10\"/>", 4, true},
        {"<rect width=\"10\" height=\"10\" rx=\"2\"/>", 8, true},
        {"<circle cx=\"50\" cy=\"50\" r=\"10\"/>", 4, true},
        {"<ellipse cx=\"50\" cy=\"50\" rx=\"10\" ry=\"5\"/>", 4, true},
        {"<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/>", 2, false},
        {"<polyline points=\"0,0 10,0 10,10 7\"/>", 3, false},  // the odd number is dropped
        {"<polygon points=\"0,0 10,0 10,10\"/>", 3, true},
        {"<path d=\"M10 10 H 50 V 50 h-40 z\"/>", 4, true},
        {"<path d=\"M10 10 Q 50 0 90 10 T 170 10\"/>", 3, false},
        {"<path d=\"M10 50 A 40 40 0 0 1 90 50\"/>", 3, false},  // a half circle: two quarters
        {"<path d=\"M10 50 C 10 0 90 0 90 50 S 170 100 170 50\"/>", 3, false},
        {"<path d=\"M10 10 L 50 10 L 10 10 Z\"/>", 2, true},  // the closing point merges into the first
    };
    for (const auto& c : cases) {
        auto document = load(wrap(c.element));
        const auto& art = onlyArt(*document);
        EXPECT_EQ(art.kind, doc::ArtKind::path) << c.element;
        EXPECT_EQ(art.segments.size(), c.segments) << c.element;
        EXPECT_EQ(art.closed, c.closed) << c.element;
    }
}

TEST(SvgImport, CurvesKeepTheirGeometry) {
    // An arc of radius 40 from (10, 50) to (90, 50) through (50, 10); page y = 100 − y.
    auto document = load(wrap("<path d=\"M10 50 A 40 40 0 0 1 90 50\"/>"));
    // The arc centre is (50, 50). The middle anchor is the top of the half circle, (50, 10), which
    // becomes page y 90. It is smooth, so corner is false.
    const auto& arc = onlyArt(*document);
    ASSERT_EQ(arc.segments.size(), 3u);
    EXPECT_NEAR(arc.segments[1].anchor.x, 50, 1e-4);
    EXPECT_NEAR(arc.segments[1].anchor.y, 90, 1e-4);
    EXPECT_FALSE(arc.segments[1].corner);
    // 0.5522847 is the usual cubic handle ratio for a quarter circle, so the incoming handle sits
    // 40 × 0.5522847 ≈ 22.09 left of the apex.
    EXPECT_NEAR(arc.segments[1].in.x, 50 - 40 * 0.5522847f, 1e-3);
    // A quadratic's control point raised to cubic: 2/3 of the way towards it.
    document = load(wrap("<path d=\"M0 0 Q 30 30 60 0\"/>"));
    const auto& quad = onlyArt(*document);
    // Degree raising: the first control point is P0 + 2/3 (C − P0) = (20, 20), so page y is 80.
    // The second is P2 + 2/3 (C − P2) = (40, 20).
    EXPECT_NEAR(quad.segments[0].out.x, 20, 1e-5);
    EXPECT_NEAR(quad.segments[0].out.y, 100 - 20, 1e-5);
    EXPECT_NEAR(quad.segments[1].in.x, 40, 1e-5);
}

TEST(SvgImport, SubpathsMakeACompoundPathWithTheFillRule) {
    // Two subpaths, an outer square and an inner one, with even-odd filling.
    auto document = load(wrap("<path id=\"ring\" fill-rule=\"evenodd\" d=\"M0 0H100V100H0Z M25 25H75V75H25Z\"/>"));
    const auto& art = onlyArt(*document);
    // More than one subpath makes a compound whose children are the subpaths. The element id
    // becomes its name.
    EXPECT_EQ(art.kind, doc::ArtKind::compound);
    EXPECT_EQ(art.name, "ring");
    ASSERT_EQ(art.children.size(), 2u);
    // The fill rule is checked on a child path, where the style sits.
    EXPECT_TRUE(document->find(art.children[1])->style.evenOdd);
}

TEST(SvgImport, TransformsApplyToCoordinatesAndStrokeWidth) {
    struct Case {
        const char* transform;
        doc::Point first;  // where (10, 0) lands, in artwork coordinates
        float strokeWidth;
    } cases[] = {
        {"translate(5 7)", {15, 93}, 1},
        {"scale(2)", {20, 100}, 2},
        {"scale(2, 8)", {20, 100}, 4},
        {"rotate(90)", {0, 90}, 1},
        {"rotate(90 10 10)", {20, 90}, 1},
        {"matrix(1 0 0 1 3 4)", {13, 96}, 1},
        {"skewY(45)", {10, 90}, 1},
        {"translate(10) scale(2)", {30, 100}, 2},
        {"bogus(1)", {10, 100}, 1},  // ignored with a warning
    };
    for (const auto& c : cases) {
        auto document = load(wrap(std::string("<path stroke=\"red\" transform=\"") + c.transform + "\" d=\"M10 0 L 20 0\"/>"));
        const auto& art = onlyArt(*document);
        EXPECT_NEAR(art.segments[0].anchor.x, c.first.x, 1e-4) << c.transform;
        EXPECT_NEAR(art.segments[0].anchor.y, c.first.y, 1e-4) << c.transform;
        EXPECT_FLOAT_EQ(art.style.strokeWidth, c.strokeWidth) << c.transform;
    }
}

TEST(SvgImport, ColoursAreThreeColour) {
    struct Case {
        const char* fill;
        float r, g, b;
    } cases[] = {
        {"#f80", 1, 0x88 / 255.f, 0}, {"#FF8000", 1, 0x80 / 255.f, 0}, {"rgb(255, 0, 51)", 1, 0, 0.2f},
        {"rgb(100%, 50%, 0%)", 1, 0.5f, 0}, {"rgb(300, -5, 0)", 1, 0, 0}, {"navy", 0, 0, 128 / 255.f},
        {"ReBeccaPurple", 0x66 / 255.f, 0x33 / 255.f, 0x99 / 255.f}, {"hsl(120, 100%, 25%)", 0, 0.5f, 0},
        {"currentColor", 0, 0.5f, 1},  // the color property below
    };
    for (const auto& c : cases) {
        auto document = load(wrap(std::string("<g color=\"#0080ff\"><rect width=\"5\" height=\"5\" fill=\"") + c.fill + "\"/></g>"));
        const auto& fill = onlyArt(*document).style.fill;
        // All these CSS forms become three-colour (RGB) colours.
        EXPECT_EQ(fill.kind, doc::kThree) << c.fill;
        EXPECT_NEAR(fill.channel[0], c.r, 0.003) << c.fill;
        EXPECT_NEAR(fill.channel[1], c.g, 0.003) << c.fill;
        EXPECT_NEAR(fill.channel[2], c.b, 0.003) << c.fill;
    }
}

TEST(SvgImport, OurDataAttributesGiveFourColourAndGrayBackExactly) {
    // The data attributes carry exact four-colour and gray values beside RGB fallbacks. Those
    // fallbacks agree with the data, so the data values are taken.
    auto document = load(wrap("<rect width=\"5\" height=\"5\" fill=\"#8a7a6b\" data-kelvo-fill=\"cmyk(0.1, 0.2, 0.3, 0.4)\""
                              " stroke=\"#bfbfbf\" data-kelvo-stroke=\"gray(0.25)\"/>"));
    const auto& style = onlyArt(*document).style;
    // Compared exactly, not within a tolerance.
    EXPECT_EQ(style.fill, (doc::Colour{doc::kFour, {0.1f, 0.2f, 0.3f, 0.4f}, 0}));
    EXPECT_EQ(style.stroke, (doc::Colour{doc::kGray, {0.25f, 0, 0, 0}, 0}));
}

TEST(SvgImport, StylesCascadeFromSheetsAttributesAndGroups) {
    // The group's presentation attributes set stroke, line join and fill rule for all five rects.
    auto document = load(wrap(R"svg(<style>
            rect { fill: blue }
            .warm, #special { fill: orange; stroke-width: 4 }
            g > rect.cold { fill: aqua }
        </style>
        <g stroke="black" stroke-linejoin="round" fill-rule="evenodd">
          <rect width="5" height="5"/>
          <rect class="warm" width="5" height="5"/>
          <rect id="special" width="5" height="5" style="fill: lime; /* wins */"/>
          <rect class="cold" width="5" height="5" fill="red"/>
          <rect width="5" height="5" style="fill: inherit; stroke: none"/>
        </g>)svg"));
    const auto& group = onlyArt(*document);
    ASSERT_EQ(group.children.size(), 5u);
    auto style = [&](int i) { return document->find(group.children[i])->style; };
    // rect 0 has only the type rule, so it is blue.
    EXPECT_EQ(style(0).fill.channel, (std::array<float, 4>{0, 0, 1, 0}));
    // The .warm rule gives orange, (255, 165, 0), and a stroke width of 4.
    EXPECT_EQ(style(1).fill.channel, (std::array<float, 4>{1, 165 / 255.f, 0, 0}));
    EXPECT_FLOAT_EQ(style(1).strokeWidth, 4);
    // #special matches the orange rule, but the inline style (lime) overrides it.
    EXPECT_EQ(style(2).fill.channel, (std::array<float, 4>{0, 1, 0, 0}));
    // "g > rect.cold" gives aqua even though the element's own fill attribute says red.
    EXPECT_EQ(style(3).fill.channel, (std::array<float, 4>{0, 1, 1, 0}));  // a rule beats the attribute
    // The group sets no fill, so inheriting it gives the default black.
    EXPECT_EQ(style(4).fill.channel, (std::array<float, 4>{0, 0, 0, 0}));  // inherit: the group's, black
    // rect 4 is left out because its inline "stroke: none" removes the stroke paint.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(style(i).strokePaint) << i;
        EXPECT_EQ(style(i).lineJoin, 1) << i;
        EXPECT_TRUE(style(i).evenOdd) << i;
    }
    EXPECT_FALSE(style(4).strokePaint);
}

TEST(SvgImport, OpacityFoldsWhereOneObjectCanShowIt) {
    auto document = load(wrap(R"svg(<g opacity="0.5"><rect id="a" width="5" height="5" fill-opacity="0.5"/></g>
        <g id="pair" opacity="0.5"><rect width="5" height="5"/><rect width="5" height="5"/></g>
        <rect id="split" width="5" height="5" fill="red" stroke="blue" stroke-opacity="0.25"/>
        <rect id="same" width="5" height="5" fill="red" stroke="blue" fill-opacity="50%" stroke-opacity=".5"/>)svg"));
    // The four top-level items in source order.
    auto art = topArt(*document);
    ASSERT_EQ(art.size(), 4u);
    EXPECT_EQ(art[0]->kind, doc::ArtKind::path);  // the group without id went, its opacity came down
    // The group had no id and one child, so it is dissolved and its 0.5 multiplies the child's
    // fill-opacity of 0.5, giving 0.25.
    EXPECT_FLOAT_EQ(art[0]->opacity, 0.25f);
    // "pair" has an id and two children, so it stays a group with its own opacity.
    EXPECT_EQ(art[1]->kind, doc::ArtKind::group);
    EXPECT_FLOAT_EQ(art[1]->opacity, 0.5f);
    // Different fill and stroke alphas: the fill and the stroke become two objects.
    ASSERT_EQ(art[2]->kind, doc::ArtKind::group);
    EXPECT_EQ(art[2]->name, "split");
    const doc::Art* fill = document->find(art[2]->children[0]);
    const doc::Art* stroke = document->find(art[2]->children[1]);
    EXPECT_TRUE(fill->style.fillPaint && !fill->style.strokePaint);
    EXPECT_FLOAT_EQ(fill->opacity, 1);
    EXPECT_TRUE(!stroke->style.fillPaint && stroke->style.strokePaint);
    EXPECT_FLOAT_EQ(stroke->opacity, 0.25f);
    // Fill 50% and stroke .5 agree, so they fold into one opacity of 0.5 and the rect stays a
    // single object.
    EXPECT_FLOAT_EQ(art[3]->opacity, 0.5f);
}

TEST(SvgImport, BlendModesComeFromStyleOnly) {
    auto document = load(wrap(R"svg(<rect width="5" height="5" style="mix-blend-mode: color-dodge"/>
        <rect width="5" height="5" style="mix-blend-mode:luminosity"/>
        <rect width="5" height="5" mix-blend-mode="multiply"/>)svg"));
    auto art = topArt(*document);
    ASSERT_EQ(art.size(), 3u);
    // The numbers are the document's own blend-mode codes for the two style values.
    EXPECT_EQ(art[0]->blendMode, 6);
    EXPECT_EQ(art[1]->blendMode, 15);
    // A mix-blend-mode attribute is not read, so the mode stays 0.
    EXPECT_EQ(art[2]->blendMode, 0);
}

TEST(SvgImport, HiddenAndNonRenderingContentDrawsNothing) {
    auto document = load(wrap(R"svg(<defs><rect id="r" width="5" height="5"/></defs>
        <symbol id="s"><rect width="5" height="5"/></symbol>
        <rect width="5" height="5" visibility="hidden"/>
        <g visibility="hidden"><rect id="shown" width="5" height="5" visibility="visible"/></g>)svg"));
    // Definitions are kept with the document; what is invisible is not drawn.
    std::vector<std::string> paths;
    // forEach is expected to visit nested art too, since "shown" sits inside a group.
    document->forEach([&](const doc::Art& art) {
        if (art.kind == doc::ArtKind::path) paths.push_back(art.name);
    });
    // The rect inside defs, the one in the symbol, and the rect with visibility hidden draw
    // nothing. A child's visibility="visible" overrides its hidden group.
    EXPECT_EQ(paths, (std::vector<std::string>{"shown"}));
    // The defs rect and the symbol come back as kept markup, in source order.
    ASSERT_EQ(document->keptMarkup().size(), 2u);
    EXPECT_EQ(document->keptMarkup()[0].id, "r");
    EXPECT_EQ(document->keptMarkup()[1].id, "s");
}

// An element not displayed is a hidden object read as usual where the document can model it;
// what it cannot, or what the written file still refers to, is kept whole as it came.
TEST(SvgImport, ElementsNotDisplayedAreHiddenObjectsOrKeptWhole) {
    auto document = load(wrap(R"svg(<style>.off { display: none }</style>
        <defs><rect id="def" width="5" height="5" fill="red"/><clipPath id="clip"><rect width="9" height="9"/></clipPath></defs>
        <rect id="rect" width="5" height="5" display="none"/>
        <circle id="circle" class="off" r="4" fill="blue"/>
        <path id="twoParts" d="M0 0H5V5ZM10 0H15V5Z" style="display:none"/>
        <g id="group" style="display: none"><rect id="inner" width="5" height="5"/><text id="caption">A</text></g>
        <use id="use" xlink:href="#def" x="20" display="none"/>
        <rect id="target" width="5" height="5" display="none"/><use id="copy" xlink:href="#target" x="10"/>
        <g id="store" display="none"><path id="source" d="M0 0H5V5Z"/></g><use id="drawn" xlink:href="#source" y="30"/>
        <path id="followed" d="M0 50H90" display="none"/><text id="along"><textPath xlink:href="#followed">A</textPath></text>
        <rect id="clipped" width="5" height="5" display="none" clip-path="url(#clip)"/>
        <rect id="empty" width="0" height="5" display="none"/>
        <g id="onlyDefinitions" display="none"><linearGradient id="lg"/></g>
        <svg id="viewport" display="none" width="9" height="9"><rect width="9" height="9"/></svg>
        <a id="link" href="https://example.org/" display="none"><rect width="5" height="5"/></a>
        <text id="text" display="none">kept</text>)svg"));
    struct Expected {
        doc::ArtKind kind;
        bool hidden;
    };
    using doc::ArtKind;
    // The expected kind and hidden flag for each named element. Elements the document can model
    // become hidden objects; the rest are kept as opaque markup, not hidden.
    const std::map<std::string, Expected> expected = {
        {"rect", {ArtKind::path, true}},
        {"circle", {ArtKind::path, true}},
        {"twoParts", {ArtKind::compound, true}},
        {"group", {ArtKind::group, true}},          // its content read as usual, itself shown
        {"inner", {ArtKind::path, false}},
        {"caption", {ArtKind::opaque, false}},
        {"use", {ArtKind::group, true}},            // the copy it draws, hidden
        {"target", {ArtKind::path, true}},          // the <use> of it is drawn as a (hidden) copy
        {"copy", {ArtKind::group, false}},
        {"store", {ArtKind::group, true}},
        {"source", {ArtKind::path, false}},
        {"drawn", {ArtKind::group, false}},
        {"followed", {ArtKind::opaque, false}},     // the kept text refers to it as written
        {"along", {ArtKind::opaque, false}},
        {"clipped", {ArtKind::opaque, false}},
        {"empty", {ArtKind::opaque, false}},        // draws nothing even when shown
        {"onlyDefinitions", {ArtKind::opaque, false}},
        {"viewport", {ArtKind::opaque, false}},
        {"link", {ArtKind::opaque, false}},
        {"text", {ArtKind::opaque, false}},
    };
    std::map<std::string, const doc::Art*> found;
    // Only named art is collected; a later art with the same name would replace an earlier one.
    document->forEach([&](const doc::Art& art) {
        if (!art.name.empty()) found[art.name] = &art;
    });
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        // ASSERT stops this iteration's checks if the name is missing, so found[name] never
        // inserts a null entry.
        ASSERT_TRUE(found.count(name));
        EXPECT_EQ(found[name]->kind, want.kind);
        EXPECT_EQ(found[name]->hidden, want.hidden);
    }
    // The copy of what is not displayed is hidden too (it draws nothing, as the file did).
    const doc::Art& copy = *found["copy"];
    // The <use> produces a group holding one copy of its target.
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_TRUE(document->find(copy.children[0])->hidden);
    // Read as usual: geometry and paint as a shown one's.
    EXPECT_EQ(found["circle"]->style.fill.channel[2], 1.0f);
    // The bottom right corner (5, 5) maps to page y 95, as for a visible rect.
    EXPECT_EQ(found["rect"]->segments[2].anchor, (doc::Point{5, 95}));
}

TEST(SvgImport, UseDrawsItsTargetInPlace) {
    // The defs rect has fill="inherit", so it takes the paint of the <use> that draws it. The
    // symbol's 10 × 10 viewBox is drawn into a 20 × 20 <use> box.
    auto document = load(wrap(R"svg(<defs><rect id="r" width="5" height="5" fill="inherit"/></defs>
        <symbol id="s" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol>
        <use xlink:href="#r" x="10" y="20" fill="green"/>
        <use href="#s" x="50" width="20" height="20"/>)svg"));
    auto art = topArt(*document);
    ASSERT_EQ(art.size(), 2u);
    // The test accepts either a wrapping group or the placed art itself.
    const doc::Art& placed = art[0]->kind == doc::ArtKind::group ? *document->find(art[0]->children[0]) : *art[0];
    // The rect's top left (0, 0) moved by (10, 20) is page (10, 80).
    EXPECT_EQ(placed.segments[0].anchor, (doc::Point{10, 80}));
    // Green is (0, 128, 0), so channel 1 is 128/255.
    EXPECT_NEAR(placed.style.fill.channel[1], 128 / 255.f, 1e-6);  // inherited through the use
    const doc::Art* symbolRect = art[1]->kind == doc::ArtKind::group ? document->find(art[1]->children[0]) : art[1];
    // Scale 2 puts the symbol rect's corner (10, 10) at 50 + 20 and 2 × 10, that is (70, 20), and
    // page y is 80.
    EXPECT_EQ(symbolRect->segments[2].anchor, (doc::Point{70, 80}));  // scaled by 2
}

TEST(SvgImport, GradientsAreKeptAsPaintServers) {
    auto document = load(wrap(R"svg(<defs><linearGradient id="lg"><stop offset="0" stop-color="#00ff00"/>
        <stop offset="1" stop-color="blue"/></linearGradient></defs>
        <rect width="5" height="5" fill="url(#lg)"/>
        <rect width="5" height="5" fill="url(#missing) #ff0000"/>)svg"));
    // Only the gradient that exists becomes a paint server; url(#missing) adds none.
    ASSERT_EQ(document->paintServers().size(), 1u);
    const auto& server = document->paintServers()[0];
    EXPECT_EQ(server.id, "lg");
    // The server keeps its source markup, starting with the element's own opening tag.
    EXPECT_EQ(server.svg.rfind("<linearGradient id=\"lg\">", 0), 0u) << server.svg;
    // The fallback here equals the first stop's colour, #00ff00.
    EXPECT_EQ(server.fallback, (doc::Colour{doc::kThree, {0, 1, 0, 0}, 0}));
    auto art = topArt(*document);
    EXPECT_EQ(art[0]->style.fill.kind, doc::kGradient);
    // The reference is the server's index in paintServers(), so 0 here.
    EXPECT_EQ(art[0]->style.fill.reference, 0);
    // With the named server missing, the colour after the url is used.
    EXPECT_EQ(art[1]->style.fill, (doc::Colour{doc::kThree, {1, 0, 0, 0}, 0}));  // the fallback colour
    EXPECT_NE(exportSvg(*document).find("<linearGradient id=\"lg\">"), std::string::npos);
    ASSERT_TRUE(server.gradient.has_value());
    EXPECT_FALSE(server.gradient->radial);
    ASSERT_EQ(server.gradient->stops.size(), 2u);
    // Stop colours are held as RGB doubles, so blue is (0, 0, 1).
    EXPECT_EQ(server.gradient->stops[1].rgb, (std::array<double, 3>{0, 0, 1}));
}

// Gradients and patterns are read once, at import, through their href chains: what the
// renderers draw comes from these, never from the markup again.
TEST(SvgImport, PaintServersAreReadIntoTypedForm) {
    auto document = load(wrap(R"svg(<defs>
        <linearGradient id="base" gradientUnits="userSpaceOnUse" x1="10%" spreadMethod="reflect">
          <stop offset="0.2" style="stop-color: red; stop-opacity: 0.5"/><stop offset="0.1" stop-color="#00f"/></linearGradient>
        <radialGradient id="r" href="#base" r="0.25" gradientTransform="translate(1 2)"/>
        <pattern id="p" patternUnits="userSpaceOnUse" width="4" height="5" patternTransform="scale(2)" fill="green">
          <rect width="2" height="2"/><g opacity="0.5"><circle cx="3" cy="3" r="1" stroke="blue"/></g></pattern>
        <pattern id="q" href="#p" x="1"/></defs>
        <rect width="5" height="5" fill="url(#r)"/><rect width="5" height="5" fill="url(#q)"/>)svg"));
    const auto& servers = document->paintServers();
    // The two used servers (r and q) bring in base and p, which they name through href.
    ASSERT_EQ(servers.size(), 4u);  // with the servers the used ones name
    // Throws if no server has the id, so a missing server fails the test instead of giving an
    // invalid reference.
    auto named = [&](const char* id) -> const doc::PaintServer& {
        for (const auto& server : servers)
            if (server.id == id) return server;
        throw std::runtime_error(id);
    };
    const doc::Gradient& radial = *named("r").gradient;
    EXPECT_TRUE(radial.radial);
    // userSpace, spread, and the stops come to "r" from "base" through its href.
    EXPECT_TRUE(radial.userSpace);
    EXPECT_EQ(radial.spread, doc::Gradient::reflect);
    // Its own gradientTransform translate(1 2) becomes the matrix (1, 0, 0, 1, 1, 2).
    EXPECT_EQ(radial.transform, (doc::Matrix{1, 0, 0, 1, 1, 2}));
    EXPECT_TRUE(radial.r.given);
    EXPECT_FALSE(radial.x1.given);  // a linear gradient's coordinate is no radial one's
    ASSERT_EQ(radial.stops.size(), 2u);
    // stop-opacity comes from the stop's style attribute.
    EXPECT_DOUBLE_EQ(radial.stops[0].alpha, 0.5);
    // The second stop says 0.1 but follows 0.2, so it is raised to 0.2.
    EXPECT_DOUBLE_EQ(radial.stops[1].offset, 0.2);  // never below the stop before
    const doc::Pattern& pattern = *named("q").pattern;
    EXPECT_TRUE(pattern.userSpace);
    // "q" sets x itself, and the units, width and transform come from "p".
    EXPECT_EQ(pattern.x.value, 1);
    EXPECT_EQ(pattern.width.value, 4);
    EXPECT_EQ(pattern.transform, (doc::Matrix{2, 0, 0, 2, 0, 0}));
    ASSERT_EQ(pattern.shapes.size(), 2u);  // from the pattern it names
    // The rect has no fill of its own and inherits the pattern's green.
    EXPECT_EQ(pattern.shapes[0].style.fill, (doc::Colour{doc::kThree, {0, 128 / 255.0f, 0, 0}, 0}));  // inherited
    // Shapes stay in pattern content units with y down, so the rect's corner (2, 2) is unchanged.
    EXPECT_EQ(pattern.shapes[0].subpaths[0].segments[2].anchor, (doc::Point{2, 2}));  // content units, y down
    // The group's opacity of 0.5 comes down onto the circle, as at import elsewhere.
    EXPECT_FLOAT_EQ(pattern.shapes[1].opacity, 0.5f);
    EXPECT_TRUE(pattern.shapes[1].style.strokePaint);
}

TEST(SvgImport, LayerGroupsBecomeLayersInOrder) {
    // Two groups marked as layers by the groupmode attribute, with labels.
    auto document = load(R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
        <g inkscape:groupmode="layer" inkscape:label="Back"><rect width="5" height="5"/></g>
        <g inkscape:groupmode="layer" inkscape:label="Front" style="display:none"><rect width="5" height="5"/></g></svg>)svg");
    ASSERT_EQ(document->layers().size(), 2u);
    // Layers keep source order, and the label becomes the layer name.
    EXPECT_EQ(document->find(document->layers()[0])->name, "Back");
    const doc::Art* front = document->find(document->layers()[1]);
    EXPECT_EQ(front->name, "Front");
    EXPECT_TRUE(front->hidden);
    // A hidden layer still reads its content.
    EXPECT_EQ(front->children.size(), 1u);
}

// A file whose elements cannot refer to one another gives its element tree and text back while
// the walk goes on (megabytes at a time); the drawing must be the one a file that keeps them
// (here because of an empty style sheet) gives.
TEST(SvgImport, GivingBackTheSourceAsTheWalkGoesChangesNothing) {
    // Loose paths, then as many in a group, then a layer: runs of over a megabyte at each level.
    std::string body;
    // Forty blocks of a thousand paths each. Blocks 18 to 35 sit in the group "outer", and blocks
    // 36 to 39 sit in a layer closed after the loop.
    for (int block = 0; block < 40; ++block) {
        if (block == 18) body += "<g id=\"outer\">";
        if (block == 36) body += "</g><g inkscape:groupmode=\"layer\" inkscape:label=\"Top\">";
        for (int i = block * 1000; i < block * 1000 + 1000; ++i) {
            // Coordinates vary with i, e.g. i = 1234 gives "70.4".
            std::string n = std::to_string(i % 97) + "." + std::to_string(i % 10);
            // The fill is "#" plus a six-digit number from 100000 to 139999, all decimal digits
            // and so valid hex.
            body += "<path id=\"p" + std::to_string(i) + "\" d=\"M" + n + " 1L50 " + n + "C1 2 3 4 5 " + n +
                    "Z\" fill=\"#" + std::to_string(100000 + i) + "\"/>\n";
        }
        // Each block also adds a comment, loose text and a nested group with opacity.
        body += "<!-- a comment --> loose text <g id=\"g" + std::to_string(block) +
                "\" opacity=\"0.5\"><g><rect width=\"3\" height=\"4\"/></g>text</g>";
    }
    body += "</g>";
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" viewBox="0 0 100 100">)";
    std::vector<std::string> givenBack, kept;
    // A foreign-namespace element sits at the end of both inputs. The same warnings must come from
    // both.
    auto consumed = load(head + body + "<foreign:x xmlns:foreign=\"urn:x\"/></svg>", &givenBack);
    // The empty <style/> is the only difference between the two inputs.
    auto whole = load(head + "<style/>" + body + "<foreign:x xmlns:foreign=\"urn:x\"/></svg>", &kept);
    // 2 << 20 is 2 MiB.
    ASSERT_GT(body.size(), std::size_t{2} << 20);
    std::string wholeSvg = exportSvg(*whole);
    const std::string styleSheet = "<defs>\n<style/>\n</defs>\n";  // kept, as it came
    ASSERT_NE(wholeSvg.find(styleSheet), std::string::npos);
    // The style sheet is written back in defs. Cutting it out should leave exactly the export of
    // the other document.
    wholeSvg.erase(wholeSvg.find(styleSheet), styleSheet.size());
    // EXPECT_TRUE on == avoids printing two multi-megabyte strings on failure.
    EXPECT_TRUE(exportSvg(*consumed) == wholeSvg);  // (too large for a readable difference)
    EXPECT_EQ(givenBack, kept);
}

// Dashes: read as SVG means them (an odd list repeated, scaled with the stroke), kept through
// export, JSON and PDF, and through a change of the path's style.
TEST(SvgImport, DashesAreKeptEverywhere) {
    struct Case {
        const char* attributes;
        std::optional<doc::Dash> dash;
    };
    const Case cases[] = {
        {R"(stroke-dasharray="4, 2 1" stroke-dashoffset="-3")", doc::Dash{{4, 2, 1, 4, 2, 1}, -3}},
        {R"x(style="stroke-dasharray: 5 5; stroke-dashoffset: 2" transform="scale(2)")x", doc::Dash{{10, 10}, 4}},
        {R"(stroke-dasharray="10%")", doc::Dash{{15.8113883f, 15.8113883f}, 0}},  // of the viewport's diagonal / sqrt 2
        {R"(stroke-dasharray="none")", std::nullopt},
        {R"(stroke-dasharray="4 -1")", std::nullopt},
        {R"(stroke-dasharray="0 0")", std::nullopt},
        {R"(stroke-dasharray="3 x")", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto document = load(wrap(std::string(R"(<path d="M10 10 H90" stroke="black" )") + c.attributes + "/>"));
        const doc::Art& path = onlyArt(*document);
        ASSERT_EQ(path.extras().dash.has_value(), c.dash.has_value());
        if (!c.dash) continue;
        ASSERT_EQ(path.extras().dash->lengths.size(), c.dash->lengths.size());
        for (std::size_t i = 0; i < c.dash->lengths.size(); ++i) EXPECT_NEAR(path.extras().dash->lengths[i], c.dash->lengths[i], 1e-4);
        EXPECT_NEAR(path.extras().dash->offset, c.dash->offset, 1e-5);
        // An import of the exported file must give an identical dash.
        auto again = load(exportSvg(*document));
        EXPECT_EQ(onlyArt(*again).extras().dash, path.extras().dash);
        auto json = nlohmann::json::parse(exportJson(*document));
        // The JSON carries the expanded list, so its length equals the expanded count.
        EXPECT_EQ(json["layers"][0]["art"][0]["style"]["dashes"].size(), c.dash->lengths.size());
    }
    auto document = load(wrap(R"(<path d="M10 10 H90" stroke="black" stroke-width="2" stroke-dasharray="4 2" stroke-dashoffset="1"/>)"));
    const doc::Art& path = onlyArt(*document);
    // At 72 dpi one point is one pixel. Offset 1 eats the first unit of the 4-long dash, so ink
    // runs from x = 10 to 13, a gap from 13 to 15, and ink from 15 to 19.
    Image image = renderImage(*document, 72);  // on from x = 10 to 13, off to 15, on to 19
    // The top byte of the pixel is 255 where the 2-wide stroke around y = 10 is painted and 0
    // where it is not.
    EXPECT_EQ(testing::pixel(image, 11, 9) >> 24, 255u);
    EXPECT_EQ(testing::pixel(image, 13, 9) >> 24, 0u);
    EXPECT_EQ(testing::pixel(image, 16, 10) >> 24, 255u);
    doc::PathStyle recoloured = path.style;
    recoloured.stroke = doc::Colour{doc::kThree, {1, 0, 0, 0}, 0};
    ASSERT_EQ(document->setStyle(path.id, recoloured), doc::Status::ok);
    // Changing the style leaves the dash as it was.
    EXPECT_EQ(path.extras().dash, (doc::Dash{{4, 2}, 1}));
    EXPECT_EQ(document->setDash(path.id, doc::Dash{{4, -2}, 0}), doc::Status::badParameter);
    // setDash rejects an odd-length list, unlike import, which expands it.
    EXPECT_EQ(document->setDash(path.id, doc::Dash{{1, 2, 3}, 0}), doc::Status::badParameter);
    // A layer handle is refused as a handle, not as a bad dash.
    EXPECT_EQ(document->setDash(document->layers().front(), std::nullopt), doc::Status::badHandle);
}

TEST(SvgImport, UnsupportedFeaturesWarnOncePerKind) {
    std::vector<std::string> warnings;
    // Two kinds of problem, each appearing twice: a truncated Q command and an unsupported blend
    // mode.
    auto document = load(wrap(R"svg(<path d="M0 0 L5 5 Q"/>
<rect width="5" height="5" style="mix-blend-mode: xor"/>
<path d="M0 0 L5 5 Q"/>
<rect width="5" height="5" style="mix-blend-mode: xor"/>)svg"),
                         &warnings);
    ASSERT_EQ(warnings.size(), 2u);
    // The warning gives the location of the first occurrence only. The path before the error is
    // still drawn.
    EXPECT_EQ(warnings[0], "test.svg:1: path data with an error; drawn up to it");
    EXPECT_EQ(warnings[1], "test.svg:2: mix-blend-mode \"xor\" is not supported; normal used");
    // All four elements are still imported.
    EXPECT_EQ(topArt(*document).size(), 4u);
}

// A <use> that would show itself draws nothing (an error in SVG), but it is the designer's: it is
// kept as written, with no warning, however long the way round.
TEST(SvgImport, AUseShowingItselfIsKeptAsWritten) {
    // Three cycles: a use of itself, a use inside its own target, and two groups using each other.
    for (const char* body : {R"(<use id="u" href="#u"/>)", R"(<g id="g"><use href="#g"/></g>)",
                             R"(<g id="a"><use href="#b"/></g><g id="b"><rect width="5" height="5"/><use href="#a"/></g>)"}) {
        std::vector<std::string> warnings;
        auto document = load(wrap(body), &warnings);
        EXPECT_TRUE(warnings.empty()) << body << ": " << warnings.front();
        const std::string svg = exportSvg(*document);
        // Only the references present in this body are checked against the export.
        for (const char* reference : {"href=\"#u\"", "href=\"#g\"", "href=\"#a\"", "href=\"#b\""})
            if (std::string_view(body).find(reference) != std::string_view::npos) {
                EXPECT_NE(svg.find(reference), std::string::npos) << reference << "\n" << svg;
            }
    }
}

// What the document cannot draw as it is meant (the stroke below the fill, the paint of what uses
// the element) is kept as it came, with no warning: nothing of it is lost.
TEST(SvgImport, PaintOrderAndContextPaintAreKeptWhole) {
    // A stroke-first paint order, on the element or inherited from a group, and context paint all
    // make the art opaque.
    for (const char* element : {R"(<rect width="5" height="5" stroke="red" paint-order="stroke"/>)",
                                R"(<g paint-order="stroke markers"><rect width="5" height="5" stroke="red"/></g>)",
                                R"(<rect width="5" height="5" fill="context-fill" stroke="context-stroke"/>)"}) {
        std::vector<std::string> warnings;
        auto document = load(wrap(element), &warnings);
        EXPECT_TRUE(warnings.empty()) << element << ": " << warnings.front();
        EXPECT_EQ(onlyArt(*document).kind, doc::ArtKind::opaque) << element;
        // The element text must appear in the export exactly as written.
        EXPECT_NE(exportSvg(*document).find(element), std::string::npos) << exportSvg(*document);
    }
}

// Import, export, import: the second document is the first.
TEST(SvgRoundTrip, ExportThenImportGivesTheSameDocument) {
    const char* svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 150 100">
        <style>.a { fill: #336699; stroke: #ff0000; stroke-width: 3 }</style>
        <rect id="r" class="a" x="10.5" y="10" width="40" height="30" rx="5" stroke-linecap="round" stroke-miterlimit="7"/>
        <g id="g" opacity="0.7" style="mix-blend-mode: screen">
          <circle cx="80" cy="50" r="20" fill="gold"/>
          <path d="M10 90 Q 40 60 70 90 T 130 90" fill="none" stroke="navy" stroke-linejoin="bevel"/>
        </g>
        <path id="ring" fill-rule="evenodd" d="M100 10h40v40h-40z m10 10h20v20h-20z"/>
        <polygon points="5,95 20,70 35,95" fill="none" stroke="black" transform="rotate(10 20 80)"/>
      </svg>)svg";
    auto first = importSvg(svg, nullptr);
    std::string exported = exportSvg(*first);
    std::vector<std::string> warnings;
    auto second = importSvg(exported, &warnings);
    EXPECT_TRUE(warnings.empty());
    auto a = nlohmann::json::parse(exportJson(*first));
    auto b = nlohmann::json::parse(exportJson(*second));
    // Coordinates pass through text once as y = page height − y, so allow a float rounding step.
    std::function<void(const nlohmann::json&, const nlohmann::json&, const std::string&)> same =
        [&](const nlohmann::json& x, const nlohmann::json& y, const std::string& at) {
            ASSERT_EQ(x.type(), y.type()) << at;
            // Floats are compared within 1e-4 relative to their size, with a floor of 1, so values
            // near zero get an absolute tolerance of 1e-4.
            if (x.is_number_float() || (x.is_number() && y.is_number_float())) {
                EXPECT_NEAR(x.get<double>(), y.get<double>(), 1e-4 * std::max(1.0, std::abs(x.get<double>()))) << at;
            } else if (x.is_object()) {
                ASSERT_EQ(x.size(), y.size()) << at;
                // at() throws if the key is missing; the sizes are checked first.
                for (auto it = x.begin(); it != x.end(); ++it) same(it.value(), y.at(it.key()), at + "/" + it.key());
            } else if (x.is_array()) {
                ASSERT_EQ(x.size(), y.size()) << at;
                for (std::size_t i = 0; i < x.size(); ++i) same(x[i], y[i], at + "/" + std::to_string(i));
            } else {
                EXPECT_EQ(x, y) << at;
            }
        };
    same(a, b, "");
    // Paint details the JSON does not carry.
    std::vector<doc::PathStyle> styles[2];
    // Styles are compared exactly, path by path in visit order, for the fields the JSON omits.
    first->forEach([&](const doc::Art& art) { if (art.kind == doc::ArtKind::path) styles[0].push_back(art.style); });
    second->forEach([&](const doc::Art& art) { if (art.kind == doc::ArtKind::path) styles[1].push_back(art.style); });
    EXPECT_EQ(styles[0], styles[1]);
}

TEST(SvgRoundTrip, HostDocumentsKeepColoursLayersAndGuides) {
    doc::Document document;
    // A four-colour square with blend mode 11, and a gray square made a guide.
    doc::ArtId square = testing::addRect(document, 10, 20, 110, 120, testing::fillOnly({doc::kFour, {0.1f, 0.2f, 0.3f, 0.4f}, 0}));
    document.setBlendMode(square, 11);
    doc::ArtId guide = testing::addRect(document, 0, 0, 5, 5, testing::fillOnly({doc::kGray, {0.5f, 0, 0, 0}, 0}));
    document.setGuide(guide, true);
    auto back = importSvg(exportSvg(document), nullptr);
    // A file written from a four-colour document reads back with colour model 2.
    EXPECT_EQ(back->colourModel(), 2);
    ASSERT_EQ(back->layers().size(), 2u);
    const doc::Art& imported = onlyArt(*back);
    // The exact four-colour value survives, through the data attribute, along with the geometry.
    EXPECT_EQ(imported.style.fill, document.find(square)->style.fill);
    EXPECT_EQ(imported.segments, document.find(square)->segments);
    EXPECT_EQ(imported.blendMode, 11);
    const doc::Art* guides = back->find(back->layers()[1]);
    // Guides come back in a second layer named "Guides", with the guide flag set.
    EXPECT_EQ(guides->name, "Guides");
    ASSERT_EQ(guides->children.size(), 1u);
    EXPECT_TRUE(back->find(guides->children[0])->guide);
    EXPECT_EQ(back->find(guides->children[0])->style.fill, (doc::Colour{doc::kGray, {0.5f, 0, 0, 0}, 0}));
}

// A hidden object of each kind is written not displayed and comes back hidden, and otherwise as
// the same object shown comes back; PNG draws nothing of it.
TEST(SvgRoundTrip, AHiddenObjectOfEveryKindComesBackHidden) {
    const doc::PathStyle red = testing::fillOnly({doc::kThree, {1, 0, 0, 0}, 0});
    // Adds a red 20 × 10 rect at (x0, y0). With a parent id, it moves the rect inside that parent
    // on top; 0 means no parent.
    auto rect = [&](doc::Document& d, float x0, float y0, doc::ArtId into = 0) {
        doc::ArtId id = testing::addRect(d, x0, y0, x0 + 20, y0 + 10, red);
        if (into) {
            EXPECT_EQ(d.move(id, doc::Placement::insideOnTop, into), doc::Status::ok);
        }
        return id;
    };
    auto made = [](doc::Document& d, doc::ArtKind kind, const char* name) {
        doc::ArtId id = 0;
        EXPECT_EQ(d.newArt(kind, doc::Placement::aboveAll, 0, &id), doc::Status::ok);
        // An empty name is skipped by testing its first character.
        if (*name) d.setName(id, name);
        return id;
    };
    auto kept = [](doc::Document& d, doc::Matrix moved) {
        auto text = std::make_shared<doc::Opaque>();
        text->markup = "<text x=\"10\" y=\"50\">Hi</text>";
        text->element = "text";
        // The user-space matrix flips y for a 100-high page, matching the pages set in the loop.
        text->userSpace = {1, 0, 0, -1, 0, 100};
        doc::ArtId id = 0;
        EXPECT_EQ(d.newOpaque(text, doc::Placement::aboveAll, 0, &id), doc::Status::ok);
        // Every kept element is moved, by the identity in one case and by (5, −5) in the other.
        EXPECT_EQ(d.transform(id, moved, 1), doc::Status::ok);
        return id;
    };
    const struct {
        const char* kind;
        std::function<doc::ArtId(doc::Document&)> make;  // the object hidden
    } cases[] = {
        {"path", [&](doc::Document& d) {
             doc::ArtId id = rect(d, 10, 10);
             d.setName(id, "p");
             return id;
         }},
        {"group", [&](doc::Document& d) {
             doc::ArtId group = made(d, doc::ArtKind::group, "g");
             rect(d, 10, 10, group), rect(d, 40, 40, group);
             return group;
         }},
        {"group of one without a name", [&](doc::Document& d) {
             doc::ArtId group = made(d, doc::ArtKind::group, "");
             rect(d, 10, 10, group);
             return group;
         }},
        {"compound path", [&](doc::Document& d) {
             doc::ArtId compound = made(d, doc::ArtKind::compound, "c");
             rect(d, 10, 10, compound), rect(d, 40, 40, compound);
             return compound;
         }},
        {"placed symbol", [&](doc::Document& d) {
             doc::ArtId square = rect(d, 10, 10);
             int symbol = -1;
             // The square is turned into a placed symbol, then moved 30 to the right.
             EXPECT_EQ(d.newSymbolFromArt(square, &symbol), doc::Status::ok);
             EXPECT_EQ(d.transform(square, {1, 0, 0, 1, 30, 0}, 1), doc::Status::ok);
             return square;
         }},
        {"envelope", [&](doc::Document& d) {
             doc::ArtId source = rect(d, 10, 10), shape = 0, envelope = 0;
             d.newOval(5, 5, 60, 60, false, &shape);
             EXPECT_EQ(d.makeEnvelope(source, shape, &envelope), doc::Status::ok);
             return envelope;
         }},
        {"kept element", [&](doc::Document& d) { return kept(d, {1, 0, 0, 1, 0, 0}); }},
        {"kept element moved", [&](doc::Document& d) { return kept(d, {1, 0, 0, 1, 5, -5}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        doc::Document shown, hidden;
        shown.setPage(100, 100), hidden.setPage(100, 100);
        c.make(shown);
        // The same object is built in both documents, and only this copy is hidden.
        ASSERT_EQ(hidden.setHidden(c.make(hidden), true), doc::Status::ok);
        const std::string svg = exportSvg(hidden);
        EXPECT_NE(svg.find(" display=\"none\""), std::string::npos) << svg;
        auto back = load(svg), backShown = load(exportSvg(shown));
        std::string dump = back->debugDump();
        // The dump of the re-imported file must show exactly one hidden flag.
        const std::size_t flag = dump.find(" hide 1 ");
        ASSERT_NE(flag, std::string::npos) << svg;
        // The replacement has the same length (8 characters). After it, the dump must equal that
        // of the shown document read back.
        dump.replace(flag, 8, " hide 0 ");
        EXPECT_EQ(dump.find(" hide 1 "), std::string::npos) << "one object hidden:\n" << dump;
        EXPECT_EQ(dump, backShown->debugDump()) << svg;
        // Written again, the same file.
        const std::string again = exportSvg(*back);
        // A second export of the re-imported file is stable.
        EXPECT_EQ(exportSvg(*load(again)), again);
        const Image image = renderImage(hidden, 72);
        // The hidden object is the only art, so every pixel stays 0.
        EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p == 0; }));
    }
}

// Our data attributes hold a colour exactly only while the colour shown still agrees with them;
// a colour changed in another editor wins.
TEST(SvgRoundTrip, AnEditedColourWinsOverOurDataAttribute) {
    const doc::Colour four{doc::kFour, {0.1f, 0.2f, 0.3f, 0.4f}, 0}, gray{doc::kGray, {0.25f, 0, 0, 0}, 0};
    struct Case {
        const char* attributes;
        doc::Colour fill, stroke;
    } cases[] = {
        {R"a(fill="#8a7a6b" data-kelvo-fill="cmyk(0.1, 0.2, 0.3, 0.4)" stroke="#bfbfbf" data-kelvo-stroke="gray(0.25)")a",
         four, gray},
        {R"a(fill="#8b7a6a" data-kelvo-fill="cmyk(0.1, 0.2, 0.3, 0.4)")a", four, {doc::kNone, {0, 0, 0, 0}, 0}},  // rounding
        {R"a(fill="#ff0000" data-kelvo-fill="cmyk(0.1, 0.2, 0.3, 0.4)" stroke="#000000" data-kelvo-stroke="gray(0.25)")a",
         {doc::kThree, {1, 0, 0, 0}, 0}, {doc::kThree, {0, 0, 0, 0}, 0}},
        {R"a(style="fill: #8a7a6c" data-kelvo-fill="cmyk(0.1, 0.2, 0.3, 0.4)")a", four, {doc::kNone, {0, 0, 0, 0}, 0}},
        {R"a(style="fill: #8a7a70" data-kelvo-fill="cmyk(0.1, 0.2, 0.3, 0.4)")a",
         {doc::kThree, {138 / 255.0f, 122 / 255.0f, 112 / 255.0f, 0}, 0}, {doc::kNone, {0, 0, 0, 0}, 0}},
    };
    for (const auto& c : cases) {
        auto document = load(wrap(std::string("<rect width=\"5\" height=\"5\" ") + c.attributes + "/>"));
        const auto& style = onlyArt(*document).style;
        EXPECT_EQ(style.fill.kind, c.fill.kind) << c.attributes;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(style.fill.channel[i], c.fill.channel[i], 1e-6) << c.attributes;
        EXPECT_EQ(style.stroke.kind, c.stroke.kind) << c.attributes;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(style.stroke.channel[i], c.stroke.channel[i], 1e-6) << c.attributes;
    }
}

// A file's layers come back as they are, however often it goes through import and export:
// definitions and editor metadata outside the layer groups make no layer of their own.
TEST(SvgRoundTrip, LayersNeitherMultiplyNorVanish) {
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
        xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="210mm" height="297mm" viewBox="0 0 210 297">)";
    // A layer group with one rect, reused by the cases.
    const std::string layer1 = R"(<g inkscape:groupmode="layer" inkscape:label="Layer 1" id="layer1"><rect width="5" height="5"/></g>)";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> layers;
    } cases[] = {
        {"editor file", R"(<defs id="defs1"/><sodipodi:namedview id="nv" pagecolor="#ffffff"/><metadata/>)" + layer1,
         {"Layer 1"}},
        {"art before and between layers",
         R"(<defs/><circle r="3"/>)" + layer1 + R"(<title>t</title><rect width="1" height="1"/>)" +
             R"(<g inkscape:groupmode="layer" inkscape:label="Top"/>)",
         {"Layer 1", "Layer 1", "Layer 3", "Top"}},
        {"nothing drawn", "<defs/>", {"Layer 1"}},
    };
    for (const auto& c : cases) {
        auto document = load(head + c.body + "</svg>");
        // Checked after import and again after each of two export-and-import passes.
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<std::string> names;
            for (doc::LayerId layer : document->layers()) names.push_back(document->find(layer)->name);
            EXPECT_EQ(names, c.layers) << c.name << ", pass " << pass;
            document = load(exportSvg(*document));
        }
    }
}

}  // namespace
}  // namespace kelvo::io

TEST(SvgNumbers, ReadAsTheNearestDoubleAndNoFurther) {
    // Common numbers take a quick path, the rest the general reader; both give the nearest
    // double and stop where the number ends.
    struct Case {
        const char* text;
        double value;
        std::size_t length;  // 0: not a number
    } cases[] = {{"87.01", 87.01, 5},          {"-.5e1,", -5, 5},          {"5.", 5, 2},
                 {".5.5", 0.5, 2},             {"1e", 1, 1},               {"1e+x", 1, 1},
                 {"0.000123", 0.000123, 8},    {"00012.50", 12.5, 8},      {"1e-22", 1e-22, 5},
                 {"1.5e-23", 1.5e-23, 7},            {"9007199254.740993", 9007199254.740993, 17},
                 {"1234567890.1234567890", 1234567890.123456789, 21},      {"1e-400", 0, 6},
                 {"+3", 3, 2},                 {"-", 0, 0},                {".", 0, 0},
                 {"e5", 0, 0},                 {"1e16", 0, 0}};  // past the largest number read
    for (const Case& c : cases) {
        std::string_view text = c.text;
        const char* p = text.data();
        // Starts at −1, so a value left untouched would show.
        double value = -1;
        // parseNumber advances p to just past the number it reads, and stops before a trailing
        // comma, a second dot, or an exponent with no digits.
        bool read = kelvo::io::svg::parseNumber(p, text.data() + text.size(), value);
        EXPECT_EQ(read, c.length > 0) << c.text;
        if (!read) continue;
        // Exact comparison: both paths must give the nearest double.
        EXPECT_EQ(value, c.value) << c.text;
        // The consumed length: "-.5e1," stops at 5 and ".5.5" at 2, so the second ".5" starts a
        // new number.
        EXPECT_EQ(static_cast<std::size_t>(p - text.data()), c.length) << c.text;
    }
}

