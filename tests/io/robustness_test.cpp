// Hostile and broken SVG input: clear errors or warnings, never a crash, a hang or a
// non-finite number in the document.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "test_documents.h"

namespace kelvo::io {
namespace {

// Checks the document's width and height, then every art's segment anchors and handles, stroke
// width, opacity and fill channels. Each check is joined into one flag with &&, so a single NaN or
// infinity anywhere makes the result false. Later art is still visited after that.
bool allFinite(const doc::Document& document) {
    bool finite = std::isfinite(document.width()) && std::isfinite(document.height());
    // Folds each point into the captured flag. Once the flag is false it stays false, whatever
    // later points hold.
    auto point = [&](doc::Point p) { finite = finite && std::isfinite(p.x) && std::isfinite(p.y); };
    document.forEach([&](const doc::Art& art) {
        for (const auto& s : art.segments) {
            point(s.anchor);
            point(s.in);
            point(s.out);
        }
        finite = finite && std::isfinite(art.style.strokeWidth) && std::isfinite(art.opacity);
        for (float c : art.style.fill.channel) finite = finite && std::isfinite(c);
    });
    return finite;
}

// Wraps one 1×1 rect in `depth` plain groups. The tests use 300 to pass the nesting limit named in
// the error and 200 to stay under it.
std::string nested(int depth) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (int i = 0; i < depth; ++i) svg += "<g>";
    svg += "<rect width=\"1\" height=\"1\"/>";
    for (int i = 0; i < depth; ++i) svg += "</g>";
    return svg + "</svg>";
}

// Each <use> draws the previous group ten times: 10^9 rectangles once expanded.
std::string referenceBomb() {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>"
                      "<g id=\"l0\"><rect width=\"1\" height=\"1\"/></g>";
    // Each level refers only to the level below, so there is no cycle. The text stays small, about
    // ninety <use> elements, while its expansion multiplies tenfold per level.
    for (int level = 1; level <= 9; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i) svg += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href=\"#l9\"/></svg>";
}

// A path of `segments` segments drawn through <use> copies nested `levels` deep, ten to a level:
// a few kilobytes that would expand to 10^levels copies of the path.
std::string copiedPathBomb(int segments, int levels) {
    // Gives the path an id so that the level-1 group can refer to it as "#l0".
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>"
                      "<path id=\"l0\" d=\"M0 0";
    // The relative steps alternate down and right, so `segments` steps give a path of segments + 1
    // segments counting the move. For example, 30 steps give the 31 segments that
    // CopiedPathsWithinTheLimitsAreDrawn expects.
    for (int i = 0; i < segments; ++i) svg += i % 2 ? "l1 0" : "l0 1";
    svg += "\"/>";
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i) svg += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
        svg += "</g>";
    }
    // Only this final <use> is drawn. With 3000 steps and 5 levels that is 3001 segments in each
    // of 10^5 copies, far past a limit of 100000.
    return svg + "</defs><use xlink:href=\"#l" + std::to_string(levels) + "\"/></svg>";
}

// Every case must throw io::Error whose text contains the expected fragment. A parse failure names
// the file and the line it stopped on, so the truncated case, cut off on its second line, reports
// "bad.svg:2: ".
TEST(SvgRobustness, UnreadableInputIsAClearError) {
    struct Case {
        std::string name, svg, message;
    } cases[] = {
        {"empty", "", "bad.svg:1: "},
        {"not XML", "hello", "bad.svg"},
        {"truncated", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect width=\"10\"", "bad.svg:2: "},
        {"mismatched tags", "<svg>\n\n<g></svg>", "bad.svg:3: "},
        {"no svg root", "<html><svg/></html>", "bad.svg: not an SVG file (no <svg> root element)"},
        {"too deep", nested(300), "nested deeper than 256"},
        {"reference bomb", referenceBomb(), "(with references expanded)"},
        {"copied path bomb", copiedPathBomb(3000, 5), "bad.svg:1: more than 100000 path segments (with references expanded)"},
        {"too large", std::string((1 << 20) + 1, ' '), "bad.svg: larger than the limit of 1048576 bytes"},
    };
    // Small limits keep the test quick. The copied path bomb passes 100000 segments after 34
    // copies, and 2^20 + 1 spaces is one byte over the size limit.
    ImportLimits limits;
    limits.maxSegments = 100'000;
    limits.maxFileBytes = 1 << 20;
    for (const auto& c : cases) {
        try {
            // A null warnings pointer means no warnings are collected.
            importSvg(c.svg, nullptr, "bad.svg", limits);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& error) {
            std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
            // The whole error must fit on one line.
            EXPECT_EQ(message.find('\n'), std::string::npos) << c.name << ": " << message;
        }
    }
}

TEST(SvgRobustness, BadValuesAreSkippedWithAWarning) {
    struct Case {
        const char* name;
        const char* body;
        std::size_t art;  // objects drawn
    } cases[] = {
        {"huge numbers", "<path d=\"M0 0 L 1e300 5 L 3 1e39\"/><rect width=\"1e20\" height=\"5\"/>", 0},
        {"overflowing transform", "<g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><rect width=\"5\" height=\"5\"/></g></g>", 0},
        {"text under a transform past a double's range (23 levels of 1e14)",
         "<g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\"><g transform=\"scale(1e14)\">"
         "<text>a</text><image width=\"1\" height=\"1\"/></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g></g>", 0},
        {"not-a-number", "<rect x=\"nan\" width=\"5\" height=\"5\"/><path d=\"M0 0 L inf 5\"/>", 1},
        {"bad length", "<rect width=\"5qq\" height=\"5\"/><circle r=\"-3\"/>", 0},
        {"broken path data", "<path d=\"M 10 10 L 20 20 L 30 x 40 40\"/>", 1},
        {"numbers before a command", "<path d=\"10 10 L 20 20\"/>", 0},
        {"self reference", "<g id=\"a\"><use href=\"#a\"/><rect width=\"5\" height=\"5\"/></g>", 1},
        {"reference cycle (kept as written)", "<defs><g id=\"a\"><use href=\"#b\"/></g><g id=\"b\"><use href=\"#a\"/></g></defs><use href=\"#a\"/>", 1},
        {"missing reference", "<use href=\"#nowhere\"/><rect fill=\"url(#nowhere)\" width=\"5\" height=\"5\"/>", 1},
        {"bad colour", "<rect fill=\"rgb(1,2)\" width=\"5\" height=\"5\"/>", 1},
        {"bad viewBox", "<svg viewBox=\"0 0 -5 nan\"><rect width=\"5\" height=\"5\"/></svg>", 1},
        {"unknown element (kept as it is)", "<blink><rect width=\"5\" height=\"5\"/></blink>", 1},
        {"bad style sheet", "<style>rect { fill: </style><style>@media print { rect { fill: red } } ::x{}</style>"
                            "<rect width=\"5\" height=\"5\"/>", 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        std::unique_ptr<doc::Document> document;
        ASSERT_NO_THROW(document = importSvg(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\">") + c.body + "</svg>",
                                             &warnings, "bad.svg"))
            << c.name;
        std::size_t count = 0;
        // Counts the non-layer art placed directly in the first layer. The bool adds 0 or 1.
        document->forEach([&](const doc::Art& art) { count += art.kind != doc::ArtKind::layer && art.parent == document->layers()[0]; });
        EXPECT_EQ(count, c.art) << c.name;
        EXPECT_TRUE(allFinite(*document)) << c.name;
        // rfind from position 0 matches only at the start, so this is a prefix test.
        for (const auto& warning : warnings) EXPECT_EQ(warning.rfind("bad.svg:1: ", 0), 0u) << c.name << ": " << warning;
    }
}

// What the document refuses while the art is built ends the import, naming the element.
TEST(SvgRobustness, ArtTheDocumentRefusesIsAnErrorNamingTheElement) {
    ImportLimits limits;
    // Raised so that the importer's own depth check does not stop the file first. The failure must
    // then come from the document, which refuses the 1005 nested groups.
    limits.maxDepth = 2000;  // deeper than the document nests art
    try {
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        // Groups with an id are kept as groups, so the document really receives 1005 nested
        // levels.
        for (int i = 0; i < 1005; ++i) svg += "<g id=\"g" + std::to_string(i) + "\">";  // an id keeps each group
        svg += "<rect width=\"1\" height=\"1\"/>";
        for (int i = 0; i < 1005; ++i) svg += "</g>";
        svg += "</svg>";
        importSvg(svg, nullptr, "deep.svg", limits);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The whole message is compared, file name and line number included.
        EXPECT_STREQ(error.what(), "deep.svg:1: cannot add a group to the document: a value out of range");
    }
}

TEST(SvgRobustness, NestingUpToTheLimitIsRead) {
    // 200 levels is under the nesting limit, so the single rect at the bottom arrives as exactly
    // one path.
    auto document = importSvg(nested(200), nullptr);
    std::size_t paths = 0;
    document->forEach([&](const doc::Art& art) { paths += art.kind == doc::ArtKind::path; });
    EXPECT_EQ(paths, 1u);
}

// Copies through <use> up to the limits are drawn, each one from the same path data.
TEST(SvgRobustness, CopiedPathsWithinTheLimitsAreDrawn) {
    ImportLimits limits;
    // 9300 is three times the 100 copies × 31 segments that two levels of ten <use> make, so the
    // limit is not reached.
    limits.maxSegments = 3 * 100 * 31;
    auto document = importSvg(copiedPathBomb(30, 2), nullptr, "copies.svg", limits);
    std::size_t paths = 0, segments = 0;
    document->forEach([&](const doc::Art& art) {
        paths += art.kind == doc::ArtKind::path;
        segments += art.segments.size();
    });
    EXPECT_EQ(paths, 100u);
    EXPECT_EQ(segments, 100u * 31);
}

// Files that cannot be read, or not within the size limit, are refused before anything is
// parsed, with the path as it was given and the cause.
TEST(SvgRobustness, FilesAreReadWithinTheirLimit) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time from sharing a folder.
    fs::path folder = fs::temp_directory_path() / ("kelvo_import_files_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string small = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/>";
    const std::string atLimit = (folder / "at-limit.svg").string(), overLimit = (folder / "over-limit.svg").string();
    // "</svg>" is 6 bytes, so this file is exactly 1000 bytes. With 5 subtracted in the next line,
    // the second file is 1001.
    std::ofstream(atLimit) << small << std::string(1000 - small.size() - 6, ' ') << "</svg>";
    std::ofstream(overLimit) << small << std::string(1000 - small.size() - 5, ' ') << "</svg>";
    ImportLimits limits;
    limits.maxFileBytes = 1000;
    EXPECT_EQ(fs::file_size(atLimit), 1000u);
    // A file of exactly maxFileBytes is accepted, so the limit is inclusive.
    EXPECT_NO_THROW(importSvgFile(atLimit, nullptr, limits));
    struct Case {
        std::string path, message;
    } cases[] = {
        {overLimit, overLimit + ": larger than the limit of 1000 bytes"},
        {"/dev/zero", "/dev/zero: larger than the limit of 1000 bytes"},
        {folder.string(), folder.string() + ": is a directory, not a file"},
        {"", "no input file named (an empty file name)"},
        {"/nonexistent/folder/drawing.svg", "/nonexistent/folder/drawing.svg: cannot open the file (No such file or directory)"},
    };
    // The messages must match exactly, with each path as it was given. /dev/zero never ends, so it
    // must be cut off at the limit rather than read whole.
    for (const auto& c : cases) {
        try {
            importSvgFile(c.path, nullptr, limits);
            ADD_FAILURE() << c.path << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    fs::remove_all(folder);
}

// Random byte edits of real documents: import either succeeds or throws io::Error.
TEST(SvgRobustness, MutatedSuiteDocumentsNeverCrash) {
    namespace fs = std::filesystem;
    // KELVO_SVG_SUITE is a path supplied to the build. The sources below are named relative to it.
    const fs::path suite = KELVO_SVG_SUITE;
    const char* sources[] = {"shapes/path/M-A-s.svg", "structure/style/rule-specificity.svg", "structure/use/indirect.svg",
                             "structure/svg/preserveAspectRatio=xMidYMid.svg", "painting/fill/rgb-color.svg",
                             "structure/transform/transform-list.svg"};
    // Characters that matter to SVG and path syntax, so substitutions tend to make input that is
    // almost valid rather than plainly unreadable.
    const std::string alphabet = "<>/=\"' #.-+e0123456789();,:MLCQAZmlcqaz&";
    // A fixed seed makes every run apply the same edits, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(20261211);
    int imported = 0, refused = 0;
    for (const char* source : sources) {
        std::ifstream file(suite / source, std::ios::binary);
        ASSERT_TRUE(file) << source;
        std::stringstream buffer;
        buffer << file.rdbuf();
        const std::string original = buffer.str();
        for (int round = 0; round < 150; ++round) {
            std::string text = original;
            // Between 1 and 8 edits each round.
            int edits = 1 + static_cast<int>(random() % 8);
            // Stops once a truncation empties the text, since `random() % text.size()` would then
            // divide by zero.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                std::size_t at = random() % text.size();
                switch (random() % 4) {
                    // Replaces one byte with a character from the alphabet.
                    case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                    // Erases 1 to 16 bytes. erase stops at the end of the string.
                    case 1: text.erase(at, 1 + random() % 16); break;
                    // Inserts a copy of up to 63 bytes taken from elsewhere in the text. substr
                    // stops at the end.
                    case 2: text.insert(at, text.substr(random() % text.size(), random() % 64)); break;
                    // Truncates the text at `at`.
                    default: text.resize(at); break;
                }
            }
            try {
                // The source name stands in for the file name in messages.
                auto document = importSvg(text, nullptr, source);
                EXPECT_TRUE(allFinite(*document)) << source << " round " << round;
                ++imported;
            } catch (const Error&) {
                ++refused;
            }
        }
    }
    // Both outcomes must occur, so the edits neither always break the input nor always leave it
    // importable.
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kelvo::io
