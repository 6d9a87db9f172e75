// Recipes: a filter's result saved, opened again and edited is the result a fresh run of its
// recipe with the change gives; Cancel and undo of an edit leave the drawing exactly as it was;
// a recipe changed by hand or from a newer version is refused with one line and nothing written.
#include "session/recipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "io/io.h"
#include "session/session.h"

namespace kelvo::session {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome kelvo(std::vector<std::string> arguments) {
    setenv("KELVO_PLUGIN_PATH", KELVO_PLUGIN_DIR, 1);
    std::ostringstream out, err;
    int status = cli::run(arguments, "/nonexistent", out, err);
    return Outcome{status, out.str(), err.str()};
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class RecipeTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("kelvo-recipes-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    std::string at(const std::string& name) const { return (folder / name).string(); }

    // The drawing `run` writes, as a file of the folder.
    std::string made(const std::vector<std::string>& run, const std::string& name) {
        std::vector<std::string> words = {"run"};
        words.insert(words.end(), run.begin(), run.end());
        words.insert(words.end(), {"-o", at(name)});
        Outcome outcome = kelvo(words);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return at(name);
    }
};

const std::string kDemo = std::string(KELVO_SOURCE_DIR) + "/tools/demo/";

// For each filter: its first run, saved; the saved drawing opened and its recipe edited with one
// change; the same as a fresh run of the first command with that change. The grid filter's
// definition path, deleted by the first run, comes back for the edit (the fresh run has it).
TEST_F(RecipeTest, AnEditOfTheSavedResultIsAFreshRunWithTheChange) {
    const struct {
        std::vector<std::string> first;
        std::vector<std::string> change;
    } cases[] = {
        {{"tessivo", "--seed", "3", "--set", "Teeth height=60"}, {"--set", "Teeth height=20"}},
        {{"ravelo", "--seed", "5", "--preset", "5"}, {"--shuffle"}},
        {{"quadrel", "--in", kDemo + "area.svg", "--select", "all", "--seed", "2", "--preset", "2"}, {"--shuffle"}},
        {{"volutia", "--seed", "9", "--tumble"}, {"--tumble"}},
        {{"chromble", "--in", kDemo + "shapes.svg", "--select", "all", "--seed", "4", "--preset", "4"}, {"--shuffle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.front());
        const std::string saved = made(c.first, "saved.svg");
        std::vector<std::string> edit = {"--in", saved, "--edit", "r1"};
        edit.insert(edit.end(), c.change.begin(), c.change.end());
        std::vector<std::string> fresh = c.first;
        fresh.insert(fresh.end(), c.change.begin(), c.change.end());
        const std::string edited = readFile(made(edit, "edited.json")), again = readFile(made(fresh, "fresh.json"));
        EXPECT_EQ(edited, again);
        // Without a change the edit draws the saved result again.
        EXPECT_EQ(readFile(made({"--in", saved, "--edit", "r1"}, "same.json")), readFile(made(c.first, "first.json")));
        // kelvo recipe writes the recipe that --recipe runs: in an empty drawing, its inputs come from its copy.
        Outcome recipe = kelvo({"recipe", saved, "r1"});
        ASSERT_EQ(recipe.status, 0) << recipe.err;
        std::ofstream(at("r1.json")) << recipe.out;
        if (c.first.front() == "tessivo") {
            EXPECT_EQ(readFile(made({"--recipe", at("r1.json"), "--set", "Teeth height=20"}, "r.json")), edited);
        }
    }
    // Art moved as a whole by --fit-page is drawn again where it was moved to, inputs' copies too.
    for (const std::vector<std::string>& first :
         {std::vector<std::string>{"tessivo", "--seed", "1", "--preset", "9", "--fit-page=10"},
          std::vector<std::string>{"volutia", "--seed", "3", "+", "chromble", "--select", "all", "--fit-page"}}) {
        const std::string saved = made(first, "fitted.svg");
        const std::string id = first.front() == "tessivo" ? "r1" : "r2";
        EXPECT_EQ(readFile(made({"--in", saved, "--edit", id}, "fitted-edit.json")), readFile(made(first, "fitted.json"))) << id;
    }
    // The grid filter deleted its definition path: the saved drawing holds only the grid.
    std::unique_ptr<doc::Document> grid = io::importSvgFile(made({"quadrel", "--in", kDemo + "area.svg", "--select", "all"}, "g.svg"), nullptr);
    bool rectangle = false;
    grid->forEach([&](const doc::Art& art) { rectangle = rectangle || art.name == "area"; });
    EXPECT_FALSE(rectangle);
}

// An edit in a session: Cancel leaves the drawing byte for byte as it was; OK replaces the result
// as one step, and its undo brings the old art back exactly.
TEST_F(RecipeTest, CancelAndUndoOfAnEditLeaveTheDrawingAsItWas) {
    const std::string saved = made({"quadrel", "--in", kDemo + "area.svg", "--select", "all", "--seed", "7", "--tumble"}, "q.svg");
    setenv("KELVO_PLUGIN_PATH", KELVO_PLUGIN_DIR, 1);
    std::ostringstream out, err;
    toolkit::HeadlessDriver driver(out, err);
    Session session("/nonexistent", driver, err);
    session::Setup setup;
    setup.input = saved;
    session.setUp(setup);
    doc::Document& document = session.document();
    const std::string before = document.debugDump(), svg = io::exportSvg(document);

    std::vector<toolkit::Action> replay;
    host::FilterRecord* filter = &session.useRecipe(readRecipe(document, "r1"), Session::RecipeUse::edit, false, &replay);
    replay.push_back(toolkit::Action::make(toolkit::Action::Kind::click, "Shuffle"));
    replay.push_back(toolkit::Action::make(toolkit::Action::Kind::cancel));
    driver.addScript(replay);
    EXPECT_EQ(session.runFilter(*filter), kResultCancelled);
    EXPECT_EQ(io::exportSvg(document), svg);
    EXPECT_EQ(document.debugDump(), before);
    EXPECT_FALSE(document.canUndo());

    filter = &session.useRecipe(readRecipe(document, "r1"), Session::RecipeUse::edit, false, &replay);
    replay.push_back(toolkit::Action::make(toolkit::Action::Kind::click, "Shuffle"));
    driver.addScript(replay);
    ASSERT_EQ(session.runFilter(*filter), kResultOk);
    EXPECT_NE(io::exportSvg(document), svg);
    EXPECT_EQ(recipeIds(document), std::vector<std::string>{"r1"});
    EXPECT_EQ(document.undoCount(), 1u);
    ASSERT_TRUE(document.undoCommand());
    EXPECT_EQ(io::exportSvg(document), svg);
    EXPECT_EQ(document.debugDump(), before);
}

// A recipe changed by hand, or written by a newer kelvo, is refused with one line; so is art
// changed by hand since, unless --replace-edited says to replace it. Nothing is written.
TEST_F(RecipeTest, RecipesChangedByHandAreRefusedAndNothingIsWritten) {
    const std::string text = readFile(made({"tessivo", "--seed", "3"}, "t.svg"));
    auto variant = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) changed.replace(at, from.size(), to);
        return changed;
    };
    const struct {
        std::string svg;
        const char* says;
    } cases[] = {
        {variant("&quot;seed&quot;:3", "&quot;seed&quot;:4"), "changed by hand"},
        {variant("&quot;version&quot;:1", "&quot;version&quot;:2"), "newer kelvo"},
        {variant("data-kelvo-recipe-r1=\"{", "data-kelvo-recipe-r1=\"{]"), "not a recipe"},
        {variant("d=\"M116 ", "d=\"M118 "), "was changed since"},
        {text, "no recipe \"r7\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::ofstream(at("in.svg")) << c.svg;
        Outcome outcome = kelvo({"run", "--in", at("in.svg"), "--edit", c.svg == text ? "r7" : "r1", "-o", at("out.svg")});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        EXPECT_FALSE(fs::exists(at("out.svg")));
        EXPECT_EQ(readFile(at("in.svg")), c.svg);
    }
    // Art moved by hand is replaced when the user says so.
    std::ofstream(at("in.svg")) << cases[3].svg;
    Outcome replaced = kelvo({"run", "--in", at("in.svg"), "--edit", "r1", "--replace-edited", "-o", at("out.json")});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(readFile(at("out.json")), readFile(made({"tessivo", "--seed", "3"}, "fresh.json")));
}

}  // namespace
}  // namespace kelvo::session
