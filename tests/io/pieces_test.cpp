// A large drawing read a piece at a time gives the document, the warnings and the errors that
// reading it whole gives. Small pieces make every fixture here one of many pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/io.h"

namespace kelvo::io {
namespace {

// Holding the export and the error in one string lets two readings be compared with one equality,
// whichever way each ended.
struct Outcome {
    std::string svg;  // the document exported, or the error
    std::vector<std::string> warnings;
};

// The piece size given always replaces the one in limits. The name "big.svg" makes each error
// message begin "big.svg:<line>:".
Outcome read(const std::string& text, std::size_t pieceBytes, ImportLimits limits = {}) {
    limits.pieceBytes = pieceBytes;
    Outcome outcome;
    try {
        outcome.svg = exportSvg(*importSvg(text, &outcome.warnings, "big.svg", limits));
    } catch (const Error& error) {
        outcome.svg = std::string("error: ") + error.what();
    }
    return outcome;
}

// 2^40 bytes, far more than any fixture, so the whole document is read as one piece.
constexpr std::size_t kWhole = std::size_t{1} << 40;

// Each path is on its own line, so paths(n) adds exactly n lines. The id drops the prefix's last
// character: paths(2, "svg:") writes <svg:path id="svgp0" d="M0 1L50 0.25Z"/> and id "svgp1" with
// d="M1 1L50 1.25Z".
std::string paths(int count, const std::string& prefix = "") {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<" + prefix + "path id=\"" + prefix.substr(0, prefix.size() - (prefix.empty() ? 0 : 1)) + "p" +
               std::to_string(i) + "\" d=\"M" + std::to_string(i) + " 1L50 " + std::to_string(i % 7) + ".25Z\"/>\n";
    return out;
}

const std::string kHead =
    "<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" viewBox=\"0 0 100 100\" opacity=\"0.8\">\n";

TEST(SvgPieces, ReadInPiecesOrWholeTheDrawingIsTheSame) {
    // Each case finishes the label and the start tag itself.
    const std::string layer = "<g inkscape:groupmode=\"layer\" inkscape:label=\"";
    const struct {
        const char* what;
        std::string svg;
    } cases[] = {
        {"loose art between comments, text and instructions",
         kHead + paths(20) + "<!-- a > b -->text<?pi x?><![CDATA[ <x> ]]>\n" + paths(20) + "</svg>\n<!-- after -->"},
        {"a large layer between loose art",
         kHead + paths(5) + layer + "Big\" fill=\"red\" transform=\"translate(3 4)\">" + paths(30) +
             "<g><rect width=\"1\" height=\"2\"/><text>skipped</text></g>" + paths(10) + "</g>" + paths(5) + "</svg>"},
        {"a hidden large layer and an empty one",
         kHead + layer + "Hidden\" style=\"display:none\">" + paths(30) + "</g>" + layer + "Empty\"><!--" +
             std::string(300, '-') + "--></g>" + paths(3) + "</svg>"},
        {"a large group that is no layer", kHead + "<g id=\"outer\" opacity=\"0.5\">" + paths(40) + "</g></svg>"},
        {"prefixed elements and another vocabulary",
         "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns:x=\"urn:x\" viewBox=\"0 0 9 9\">" + paths(20, "svg:") +
             "<x:path d=\"M0 0L1 1\"/><g xmlns=\"urn:other\"><path d=\"M0 0L5 5\"/></g>" + paths(20, "svg:") +
             "</svg:svg>"},
        {"a document type",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd>\">\n" +
             kHead.substr(kHead.find("<svg")) + paths(40) + "</svg>"},
        {"a document type with an internal subset",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" [\n"
         "<!ENTITY e \"x\">\n]>\n" + kHead.substr(kHead.find("<svg")) + paths(40) + "</svg>"},
        {"another encoding", "<?xml version='1.0' encoding='ISO-8859-1'?>" + kHead.substr(kHead.find("<svg")) + paths(20) +
                                 "<path id=\"caf\xE9\" d=\"M0 0L1 1\"/>" + paths(20) + "</svg>"},
        {"groups written as empty-element tags", kHead + "<g id=\"empty\" opacity=\"0.5\"/>\n<g inkscape:groupmode=\"layer\"/>" +
                                                     paths(5) + "</svg>"},
        {"kept elements far down, in a large layer and beside it",
         kHead + "<metadata><x:rdf xmlns:x=\"urn:x\">by hand</x:rdf></metadata>\n" + paths(30) +
             "<image width=\"5\" height=\"5\"/>\n" + "<g inkscape:groupmode=\"layer\" inkscape:label=\"Words\" "
             "font-family=\"Serif\" xmlns:y=\"urn:y\">" + paths(30) + "<text x=\"1\" y=\"2\">a <tspan>b</tspan> c</text>"
             "<y:note y:at=\"1\"/><g display=\"none\"><rect width=\"1\" height=\"1\"/></g>" + paths(30) + "</g>"
             "<text>d</text></svg>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 8 bytes split most tags, names and comments across pieces.
        const Outcome whole = read(c.svg, kWhole), pieces = read(c.svg, 8);
        // rfind at position 0 tests for an "error" prefix, so the whole reading must succeed.
        EXPECT_EQ(whole.svg.rfind("error", 0), std::string::npos) << whole.svg;
        EXPECT_EQ(pieces.svg, whole.svg);
        EXPECT_EQ(pieces.warnings, whole.warnings);
    }
}

TEST(SvgPieces, ErrorsNameTheSameLineAsReadingWhole) {
    ImportLimits deep;
    // The depth limit is raised so the failure comes from the document refusing the 1005 nested
    // groups, not from the limit.
    deep.maxDepth = 2000;  // deeper than the document nests art
    std::string nested;
    for (int i = 0; i < 1005; ++i) nested += "<g id=\"g" + std::to_string(i) + "\">";
    nested += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < 1005; ++i) nested += "</g>";
    ImportLimits fewElements;
    fewElements.maxElements = 40;  // the root and 39 paths
    const struct {
        const char* what;
        std::string svg;
        ImportLimits limits;
        std::string message;
    } cases[] = {
        {"an attribute without a value", kHead + paths(30) + "<path d=\"M0 0\" broken/>\n" + paths(5) + "</svg>", {},
         "big.svg:34: "},
        {"a warning before the error", kHead + "<text>a</text>\n" + paths(30) + "<path d=\"M0 0\" broken/>\n</svg>", {},
         "big.svg:35: "},
        {"a root that shows nothing", kHead.substr(0, kHead.size() - 2) + " display=\"none\">" + paths(30) +
                                          "<path d=\"M0 0\" broken/>\n</svg>", {}, "big.svg:33: "},
        {"art the document refuses", kHead + paths(1000) + nested + "\n</svg>", deep,
         "big.svg:1004: cannot add a group to the document"},
        {"a null byte in the root's start tag",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"svg1\"" + std::string(3, '\0') +
             " viewBox=\"0 0 1 1\">\n<rect width=\"1\" height=\"1\"/>\n</svg>\n",
         {}, "big.svg:1: "},
        {"a null byte in the text between elements", kHead + paths(30) + std::string("x\0y\n", 4) + paths(5) + "</svg>", {},
         "big.svg:"},
        {"an error before a broken start tag of a group",
         kHead + paths(30) + "<path d=\"M0 0\" broken/>\n<g id=\"g\" fill=\"none\"style>" + paths(3) + "</g></svg>", {},
         "big.svg:34: "},
        {"a document type that does not end where it seems to",
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD ]>\n\n" + kHead.substr(kHead.find("<svg")) + paths(30) + "<x a=\"1\"/>\n</svg>", {},
         "big.svg:"},
        {"mismatched end tags after a large layer",
         kHead + "<g inkscape:groupmode=\"layer\">" + paths(3) + "</g>" + paths(30) + "<title>a</Ktitle>\n</svg>", {},
         "big.svg:37: "},
        {"mismatched end tags", kHead + paths(30) + "<g><path d=\"M0 0\"/></h>\n" + paths(5) + "</svg>", {}, "big.svg:34: "},
        {"the root's end tag misnamed", kHead + paths(40) + "</svgg>", {}, "big.svg:"},
        {"a tag that never ends", kHead + paths(30) + "<path d=\"M0 0\n" + paths(5) + "</svg>", {}, "big.svg:"},
        {"elements past the limit", kHead + paths(40) + "</svg>", fewElements, "big.svg:43: more than 40 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome whole = read(c.svg, kWhole, c.limits), pieces = read(c.svg, 8, c.limits);
        // rfind at 0 checks that the message begins with "error: " and the expected text. Where
        // the expected text is only "big.svg:", the line is not fixed, but both readings must
        // still name the same one.
        EXPECT_EQ(whole.svg.rfind("error: " + c.message, 0), 0u) << whole.svg;
        EXPECT_EQ(pieces.svg, whole.svg);
        EXPECT_EQ(pieces.warnings, whole.warnings);  // none: a failed import warns of nothing
    }
    ImportLimits justEnough = fewElements;
    justEnough.maxElements = 41;
    // A limit of 41 lets the root and 40 paths through: the limit counts inclusively.
    EXPECT_EQ(read(kHead + paths(40) + "</svg>", 8, justEnough).svg.rfind("error", 0), std::string::npos);
}

}  // namespace
}  // namespace kelvo::io
