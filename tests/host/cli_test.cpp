// The `kelvo` command line, run as a library call against the probe plug-in.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/options.h"

namespace kelvo::cli {
namespace {

// The exit status of one command and everything it wrote to its output and error streams.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome kelvo(std::vector<std::string> arguments) {
    // Every call searches for plug-ins in the probe directory; run gets string streams in place of
    // the process's streams, so a test reads exactly what the command printed.
    setenv("KELVO_PLUGIN_PATH", KELVO_PROBE_DIR, 1);
    std::ostringstream out, err;
    int status = run(arguments, "/nonexistent", out, err);
    return Outcome{status, out.str(), err.str()};
}

TEST(Cli, ListsRegisteredFilters) {
    Outcome result = kelvo({"list"});
    EXPECT_EQ(result.status, kExitDone);
    // Exactly one line with three tab-separated fields: the probe is the only filter found.
    EXPECT_EQ(result.out, "KV00_Probe\tKelvo <Test>\tProbe...\n");
}

TEST(Cli, AboutByShortName) {
    Outcome result = kelvo({"about", "probe"});
    EXPECT_EQ(result.status, kExitDone);
    // Only the first line is compared; the rest of the about text may change freely.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Probe Plug-in About");
}

// Each bad command must give kExitUsage and a single error line. The first newline being the last
// character proves there is exactly one line, and it must start with "kelvo: ".
TEST(Cli, UsageErrorsAreOneLineWithStatusTwo) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"about", "nothing"}, {"frobnicate"}, {}, {"list", "--bogus"}, {"about"},
             {"studio"}}) {  // no kelvo-studio beside the program
        Outcome result = kelvo(arguments);
        EXPECT_EQ(result.status, kExitUsage) << result.err;
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_EQ(result.err.rfind("kelvo: ", 0), 0u) << result.err;
    }
}

TEST(Cli, HelpGoesToStandardOutput) {
    // Help asked for on its own, after a command, or with -h after a filter name must succeed on
    // standard output with nothing on err. The --pick line serves as a marker of the full option
    // text.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"run", "--help"}, {"describe", "probe", "-h"}}) {
        Outcome result = kelvo(arguments);
        EXPECT_EQ(result.status, kExitDone) << arguments.front();
        EXPECT_NE(result.out.find("--pick ITEM=X,Y"), std::string::npos) << arguments.front();
        EXPECT_TRUE(result.err.empty()) << result.err;
    }
}

}  // namespace
}  // namespace kelvo::cli

namespace kelvo::cli {
namespace {

class CliRun : public ::testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override {
        // Each test gets its own folder named after the test, wiped before and after, so files
        // left by a crashed run or by another test cannot affect it.
        folder = std::filesystem::temp_directory_path() /
                 ("kelvo-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string file(const std::string& name) { return (folder / name).string(); }
    // Reads the whole file as text; a file that cannot be opened yields an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CliRun, QuietSilencesTheImportsWarningsToo) {
    // The negative width makes the import warn. The loud run must show that warning with file name
    // and line, and the quiet run nothing at all while still succeeding.
    std::ofstream(file("odd.svg")) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"-100\"><text>a</text></svg>";
    Outcome loud = kelvo({"run", "probe", "--in", file("odd.svg"), "-o", file("out.png")});
    ASSERT_EQ(loud.status, kExitDone) << loud.err;
    EXPECT_NE(loud.err.find("kelvo: warning: odd.svg:1: width=\"-100\" is not a positive length"), std::string::npos) << loud.err;
    Outcome quiet = kelvo({"run", "probe", "--in", file("odd.svg"), "--quiet", "-o", file("out.png")});
    ASSERT_EQ(quiet.status, kExitDone) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

TEST_F(CliRun, AppliesActionsInOrderAndWritesByExtension) {
    // Two --set actions reach item 4, one by its label and one by its id. Actions run in order, so
    // the JSON must hold the later value, 90.
    Outcome result = kelvo({"run", "probe", "--set", "Length (p):=40", "--set", "4=90", "--uncheck", "Preview",
                            "--seed", "3", "-o", file("out.json")});
    ASSERT_EQ(result.status, kExitDone) << result.err;
    std::string json = read(file("out.json"));
    EXPECT_NE(json.find("[90,0]"), std::string::npos) << "the later --set wins: " << json.substr(0, 400);
    // The output format follows the file extension; each of these outputs must be more than 100
    // bytes.
    for (const char* name : {"out.svg", "out.pdf", "out.png"}) {
        ASSERT_EQ(kelvo({"run", "probe", "-o", file(name)}).status, kExitDone) << name;
        EXPECT_GT(std::filesystem::file_size(file(name)), 100u) << name;
    }
    // "-" sends the output to standard output, here as SVG, beginning with an XML declaration.
    Outcome standardOut = kelvo({"run", "probe", "-o", "-"});
    EXPECT_EQ(standardOut.out.rfind("<?xml", 0), 0u);
}

TEST_F(CliRun, RefusalsLeaveNoOutput) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    // Every refusal must come before anything is written, so no output file may exist afterwards.
    // Setting item 6 to 5000 makes the filter fail, and the error carries that code; a cancel
    // gives its own status with no required message.
    const Case cases[] = {
        {{"run", "probe", "--set", "Nowhere=3"}, kExitUsage, "no item \"Nowhere\""},
        {{"run", "probe", "--set", "4=many"}, kExitUsage, "not a number"},
        {{"run", "probe", "--check", "4"}, kExitUsage, "not a check box"},
        {{"run", "probe", "--wobble"}, kExitUsage, "unknown option --wobble"},
        {{"run", "probe", "--fill", "#12"}, kExitUsage, "colour \"#12\""},
        {{"run", "probe", "--fill", "cmyk(0, 2, 0, 0)"}, kExitUsage, "channels lie between 0 and 1"},
        {{"run", "probe", "--select", "ghost"}, kExitUsage, "no object with id \"ghost\""},
        {{"run", "probe", "--in", "/nonexistent/drawing.svg"}, kExitUsage, "drawing.svg"},
        {{"run", "probe", "--in", "."}, kExitUsage, ".: is a directory"},
        {{"run", "probe", "--in", ""}, kExitUsage, "--in: an empty file name"},
        {{"run", "probe", "--cancel"}, kExitCancelled, ""},
        {{"run", "probe", "--set", "6=5000"}, kExitFilterFailed, "Plug-in Error: The filter cannot complete because of an unknown error. (5000)"},
        {{"run", "nothing"}, kExitUsage, "no plug-in named \"nothing\""},
    };
    for (const Case& row : cases) {
        std::vector<std::string> arguments = row.arguments;
        // Every case gets the same -o, so the existence check tests the refusal itself and not a
        // missing output option.
        arguments.insert(arguments.end(), {"-o", file("out.svg")});
        Outcome result = kelvo(arguments);
        EXPECT_EQ(result.status, row.status) << arguments[2] << ": " << result.err;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(file("out.svg"))) << arguments[2];
    }
    // An extension with no known format is refused, and so is a run with no -o at all.
    EXPECT_EQ(kelvo({"run", "probe", "-o", file("out.txt")}).status, kExitUsage);
    EXPECT_EQ(kelvo({"run", "probe"}).status, kExitUsage) << "an output is required";
}

// An output path equal to the input path is refused and the file stays unchanged. A failing run
// aimed at an existing output keeps that file as it was.
TEST_F(CliRun, NeverWritesOverTheInputAndKeepsAnOldOutputOnFailure) {
    ASSERT_EQ(kelvo({"run", "probe", "-o", file("drawing.svg")}).status, kExitDone);
    std::string original = read(file("drawing.svg"));
    Outcome over = kelvo({"run", "probe", "--in", file("drawing.svg"), "-o", file("drawing.svg")});
    EXPECT_EQ(over.status, kExitUsage);
    EXPECT_EQ(read(file("drawing.svg")), original);

    ASSERT_EQ(kelvo({"run", "probe", "--in", file("drawing.svg"), "-o", file("again.svg")}).status, kExitDone);
    std::string again = read(file("again.svg"));
    EXPECT_EQ(kelvo({"run", "probe", "--set", "6=5000", "-o", file("again.svg")}).status, kExitFilterFailed);
    EXPECT_EQ(read(file("again.svg")), again);
}

TEST_F(CliRun, SwatchesFromAPaletteFollowNoneAndRegistration) {
    std::ofstream(file("colours.gpl")) << "GIMP Palette\nName: Test\n#\n255 0 0 Red\n0 0 255\tDeep blue\n";
    EXPECT_EQ(kelvo({"run", "probe", "--swatches", file("colours.gpl"), "-o", file("out.svg")}).status, kExitDone);
    std::ofstream(file("broken.gpl")) << "GIMP Palette\n300 0 0 Too red\n";
    Outcome broken = kelvo({"run", "probe", "--swatches", file("broken.gpl"), "-o", file("out2.svg")});
    EXPECT_EQ(broken.status, kExitUsage);
    EXPECT_NE(broken.err.find("broken.gpl:2"), std::string::npos) << broken.err;
}

TEST(CliDescribe, ListsItemsWithLabelsRangesAndValues) {
    Outcome result = kelvo({"describe", "probe"});
    ASSERT_EQ(result.status, kExitDone) << result.err;
    EXPECT_NE(result.out.find("KV00_Probe: Probe Plug-in"), std::string::npos);
    std::istringstream lines(result.out);
    bool found = false;
    for (std::string line; std::getline(lines, line);) {
        // Item lines start with the item's id and a space; the line for item 4 must show its type,
        // label, range 0 .. 500 and value 50.
        if (line.rfind("4 ", 0) != 0) continue;
        found = true;
        EXPECT_NE(line.find("spin edit"), std::string::npos) << line;
        EXPECT_NE(line.find("Length (p):"), std::string::npos) << line;
        EXPECT_NE(line.find("0 .. 500"), std::string::npos) << line;
        EXPECT_NE(line.find("50"), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << result.out;
}

}  // namespace
}  // namespace kelvo::cli

namespace kelvo::cli {
namespace {

// A designer's poster: text, an embedded image, a clipped photo, metadata and an editor's
// settings, among shapes.
const char* const kPoster = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="200" height="100" viewBox="0 0 200 100">
<sodipodi:namedview id="view" pagecolor="#ffffff"/>
<metadata id="meta"><title>Poster</title></metadata>
<defs><clipPath id="round"><circle cx="150" cy="50" r="30"/></clipPath></defs>
<rect id="back" width="200" height="100" fill="#ffeecc"/>
<text id="headline" x="10" y="30" font-size="20" font-family="Serif">Summer <tspan font-weight="bold">Fair</tspan></text>
<image id="logo" x="10" y="50" width="40" height="40" xlink:href="data:image/png;base64,iVBORw0KGgo="/>
<g id="photo" clip-path="url(#round)"><rect x="100" y="0" width="100" height="100" fill="#3366aa"/></g>
<circle id="dot" cx="80" cy="70" r="10" fill="red"/>
</svg>)svg";

// Copies of six elements the filters do not draw must survive a run. Each one is looked up by id
// in input and output, printed raw and compared as text, so any changed attribute or child fails.
class CliKept : public CliRun {
protected:
    static void expectKept(const std::string& input, const std::string& output) {
        pugi::xml_document before, after;
        ASSERT_TRUE(before.load_string(input.c_str()));
        ASSERT_TRUE(after.load_string(output.c_str())) << output;
        for (const char* id : {"view", "meta", "round", "headline", "logo", "photo"}) {
            auto byId = [id](const pugi::xml_document& xml) {
                // A depth-first search for the first node whose id attribute equals the wanted id;
                // a node without an id gives an empty value and never matches.
                return xml.find_node([id](const pugi::xml_node& node) { return std::string(node.attribute("id").value()) == id; });
            };
            ASSERT_TRUE(byId(after)) << id << " is lost:\n" << output;
            std::ostringstream was, is;
            byId(before).print(was, "", pugi::format_raw);
            byId(after).print(is, "", pugi::format_raw);
            EXPECT_EQ(is.str(), was.str());
        }
    }
};

TEST_F(CliKept, ChrombleAndQuadrelOverTextAndImagesKeepThem) {
    // The real filters are needed here, so run is called directly: kelvo() would switch the
    // plug-in path back to the probe.
    setenv("KELVO_PLUGIN_PATH", KELVO_PLUGIN_DIR, 1);
    std::ofstream(file("poster.svg")) << kPoster;
    std::ostringstream out, err;
    ASSERT_EQ(run({"run", "chromble", "--in", file("poster.svg"), "--select", "all", "--seed", "3", "--preset", "2", "-o",
                   file("recoloured.svg")},
                  "/nonexistent", out, err),
              kExitDone)
        << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string recoloured = read(file("recoloured.svg"));
    expectKept(kPoster, recoloured);
    // No #ff0000 fill may remain in the output, so the red dot must have been recoloured while the
    // kept elements stayed as they were.
    EXPECT_EQ(recoloured.find("fill=\"#ff0000\""), std::string::npos) << "the dot is recoloured";

    // Quadrel's grid fills the first selected shape it handles; the kept elements stay as they were.
    ASSERT_EQ(run({"run", "quadrel", "--in", file("poster.svg"), "--select", "headline,logo,dot", "--seed", "1", "-o",
                   file("grid.svg")},
                  "/nonexistent", out, err),
              kExitDone)
        << err.str();
    // Quadrel gets a selection of text, image and shape; the text and image must still come
    // through unchanged.
    expectKept(kPoster, read(file("grid.svg")));

    // PDF and PNG draw the kept elements too: nothing to warn of.
    for (const char* name : {"poster.png", "poster.pdf"}) {
        // A new error stream for each format, so an empty result proves that this format alone
        // warned of nothing.
        std::ostringstream pictureErr;
        ASSERT_EQ(run({"run", "chromble", "--in", file("poster.svg"), "--select", "all", "-o", file(name)}, "/nonexistent",
                      out, pictureErr),
                  kExitDone);
        EXPECT_EQ(pictureErr.str(), "");
    }
}

TEST(Colours, CssNamesAndShortHexAreThreeColour) {
    struct Case {
        const char* text;
        float r, g, b;
    } cases[] = {
        {"red", 1, 0, 0}, {"Teal", 0, 128 / 255.0f, 128 / 255.0f}, {"REBECCAPURPLE", 0x66 / 255.0f, 0x33 / 255.0f, 0.6f},
        {"#f80", 1, 0x88 / 255.0f, 0}, {"#FfF", 1, 1, 1}, {"#102030", 0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f},
    };
    // Names match in any letter case; three-digit hex repeats each digit, so #f80 gives ff, 88,
    // 00. Channels come out between 0 and 1, for example 0x88 / 255.
    for (const Case& c : cases) {
        Paint paint = parsePaint(c.text);
        EXPECT_FALSE(paint.none) << c.text;
        EXPECT_EQ(paint.colour.kind, doc::kThree) << c.text;
        EXPECT_FLOAT_EQ(paint.colour.channel[0], c.r) << c.text;
        EXPECT_FLOAT_EQ(paint.colour.channel[1], c.g) << c.text;
        EXPECT_FLOAT_EQ(paint.colour.channel[2], c.b) << c.text;
    }
    // Hex of two or four digits, digits that are not hex, unknown names, an empty text and a bare
    // "#" must all throw UsageError.
    for (const char* bad : {"#ff", "#ff00", "#ggg", "reddish", "", "#"}) EXPECT_THROW(parsePaint(bad), UsageError) << bad;
}

}  // namespace
}  // namespace kelvo::cli

#include "cli/inkscape_extension.h"

namespace kelvo::cli {
namespace {

TEST(InkscapeExtension, TheDialogsItemsInPagesWithTheirRangesEntriesAndFirstValues) {
    using Json = nlohmann::ordered_json;
    Json description = Json::parse(R"json({"filter": "KV07_Frame", "title": "Frame <Plug-in>", "pages": ["Size", "Colour & line"],
      "items": [
        {"id": 3, "type": "check box", "bounds": [0, 0, 9, 9], "pages": "all", "name": "Preview", "text": "Preview", "value": true},
        {"id": 9, "type": "spin edit", "bounds": [300, 200, 340, 220], "pages": "all", "name": "9", "label": "", "value": 100.0,
         "min": 1.0, "max": 500.0, "decimals": 2},
        {"id": 20, "type": "popup list", "bounds": [0, 0, 9, 9], "pages": "all", "name": "20", "value": 0, "presets": true,
         "entries": ["Reset", "Wide"]},
        {"id": 5, "type": "spin edit", "bounds": [80, 40, 120, 60], "pages": [1], "name": "Width (p) #2", "label": "Width (p)",
         "value": 2500.0, "min": 0.0, "max": 2000.0, "decimals": 2},
        {"id": 4, "type": "spin edit", "bounds": [40, 40, 80, 60], "pages": [1], "name": "Width (p)", "label": "Width (p)",
         "value": 10, "min": 1, "max": 50, "decimals": 0},
        {"id": 7, "type": "check box", "bounds": [10, 10, 90, 30], "pages": [2], "name": "Fill [R]", "text": "Fill [R]", "value": false},
        {"id": 8, "type": "popup list", "bounds": [10, 40, 90, 60], "pages": [2], "name": "Line < solid >", "value": 1,
         "presets": false, "entries": ["Line < solid >", "Dashed"]},
        {"id": 6, "type": "check box", "bounds": [10, 10, 90, 30], "pages": [], "name": "Never shown", "value": false}
      ]})json");
    // The program path is passed in and must reappear as a hidden parameter. The short name comes
    // from the filter name; here KV07_Frame gives frame.
    InkscapeExtension extension = inkscapeExtension(description, "/opt/kelvo/bin/kelvo");
    EXPECT_EQ(extension.shortName, "frame");
    const std::string& inx = extension.inx;
    // Fails the test when the text is missing and returns its position, so order can be checked
    // with EXPECT_LT.
    auto at = [&](const std::string& text) {
        std::size_t found = inx.find(text);
        EXPECT_NE(found, std::string::npos) << text << " in\n" << inx;
        return found;
    };
    at("<id>org.kelvo.frame</id>");
    at(R"x(<param name="kelvo" type="string" gui-hidden="true">/opt/kelvo/bin/kelvo</param>)x");
    // Pages as notebook pages, in reading order; the widths' row left to right.
    EXPECT_LT(at(R"x(<page name="page1" gui-text="Size">)x"), at(R"x(<param name="i4" type="int" min="1" max="50" gui-text="Width (p)">10</param>)x"));
    // Item 5's first value, 2500, lies above its max of 2000, so max becomes 2500.00; both use the
    // item's two decimals.
    EXPECT_LT(at(R"x(name="i4")x"), at(R"x(<param name="i5" type="float" precision="2" min="0.00" max="2500.00" gui-text="Width (p) #2">2500.00</param>)x"))
        << "a first value outside the range widens it";
    EXPECT_LT(at(R"x(name="i5")x"), at(R"x(<page name="page2" gui-text="Colour &amp; line">)x"));
    at(R"x(<param name="i7" type="bool" gui-text="Fill [R]">false</param>)x");
    // A list starts on its first-use entry.
    EXPECT_LT(at(R"x(<option value="1">Dashed</option>)x"), at(R"x(<option value="0">Line &lt; solid &gt;</option>)x"));
    at(R"x(<param name="preset" type="optiongroup" appearance="combo" gui-text="Preset">)x");
    at(R"x(<param name="seed" type="int")x");
    // The dialog's own controls and an item never shown are no parameters.
    for (const char* absent : {"Preview", R"x(name="i9")x", "Never shown"}) EXPECT_EQ(inx.find(absent), std::string::npos) << absent;
    at("<menu-tip>Frame &lt;Plug-in&gt;</menu-tip>");
    EXPECT_NE(extension.studioInx.find("<id>org.kelvo.frame.studio</id>"), std::string::npos);

    Json table = Json::parse(extension.table);
    EXPECT_EQ(table["filter"], "KV07_Frame");
    Json widths = table["parameters"][1];
    // The table's second parameter is expected to be i4, with a set action on its label, its first
    // value as text and its decimal count.
    EXPECT_EQ(widths, (Json{{"parameter", "i4"}, {"action", "set"}, {"item", "Width (p)"}, {"first", "10"}, {"decimals", 0}}));
}

}  // namespace
}  // namespace kelvo::cli
