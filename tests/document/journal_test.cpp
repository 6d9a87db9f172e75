// The undo journal and the history of commands: random command sequences undone and redone
// must give back the document exactly.
#include "document/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

namespace kelvo::doc {
namespace {

// Drives a Document with random calls from a seeded mt19937, so each seed replays the same
// sequence against the same starting document. Ids and layers are gathered again at every step, so
// each call is aimed at objects that are live at that moment.
class RandomEditor {
public:
    RandomEditor(Document& doc, unsigned seed) : doc_(doc), rng_(seed) {}

    // One random change; many are refused (wrong kinds, locked layers), which is part of the test.
    void step() {
        // Rebuilt at each step from forEach and layers(), so an id picked below is never one that
        // an earlier step disposed.
        std::vector<ArtId> all, layers = doc_.layers();
        doc_.forEach([&](const Art& a) { all.push_back(a.id); });
        auto any = [&] { return all[pick(all.size())]; };
        auto layer = [&] { return layers[pick(layers.size())]; };
        // pick(6) gives 0..5, so placements run from 1 to 6 and the value 0 is never passed.
        auto placement = [&] { return static_cast<Placement>(1 + pick(6)); };
        ArtId out = 0;
        // Cases 24 and 25 share one call, so newArt with insideOnTop comes up twice as often as
        // the other cases, 2 in 30.
        switch (pick(30)) {
        case 0: doc_.newArt(static_cast<ArtKind>(1 + pick(3)), placement(), any(), &out); break;
        case 1: doc_.newRect(real(), real(), real(), real(), coin(), &out); break;
        case 2: doc_.newOval(real(), real(), real(), real(), coin(), &out); break;
        case 3: doc_.dispose(any()); break;
        case 4: doc_.duplicate(any(), placement(), any(), &out); break;
        case 5: doc_.move(any(), placement(), any()); break;
        case 6: {
            ArtId p = any();
            const Art* a = doc_.find(p);
            // When p is not found, count is 0 and the splice index is 0.
            std::size_t count = a ? a->segments.size() : 0;
            // The index runs over 0..count inclusive, so the end of the list, an append, is one of
            // the choices.
            doc_.setSegments(p, pick(count + 1), segments(1 + pick(3)));
            break;
        }
        case 7: doc_.setAllSegments(any(), segments(pick(6))); break;
        case 8: doc_.setClosed(any(), coin()); break;
        case 9: doc_.setGuide(any(), coin()); break;
        case 10: doc_.setStyle(any(), style()); break;
        case 11: doc_.setOpacity(any(), unit()); break;
        case 12: doc_.setBlendMode(any(), static_cast<int>(pick(16))); break;
        case 13: doc_.setSelected(any(), coin()); break;
        case 14: doc_.setName(any(), "n" + std::to_string(pick(100))); break;
        case 15:
            doc_.setTag(any(), "t" + std::to_string(pick(3)),
                        coin() ? std::optional<std::string>{std::to_string(pick(9))} : std::nullopt);
            break;
        // real()/50 keeps the four linear terms within -6..6, while the translation keeps the full
        // -300..300 range; the last argument is in [0, 1).
        case 16: doc_.transform(any(), Matrix{real() / 50, real() / 50, real() / 50, real() / 50, real(), real()}, unit()); break;
        case 17: doc_.applyGraphicStyle(any(), static_cast<int>(pick(7))); break;
        case 18: doc_.insertLayer(coin() ? 0 : layer(), placement(), &out); break;
        case 19:
            doc_.setCurrentLayer(layer());
            // Locked one time in four and hidden one time in five, so most layers stay open to the
            // other cases.
            doc_.setLayerLocked(layer(), pick(4) == 0);
            doc_.setLayerHidden(layer(), pick(5) == 0);
            break;
        case 20: {
            int symbol = 0;
            doc_.newSymbolFromArt(any(), &symbol);
            break;
        }
        case 21: {
            ArtId shape = 0;
            // The envelope is made only if the rect was really created; otherwise shape stays 0
            // and nothing is wrapped.
            if (doc_.newRect(real(), real(), real(), real(), false, &shape) == Status::ok)
                doc_.makeEnvelope(any(), shape, &out);
            break;
        }
        case 22: {
            std::vector<ArtId> envelopes;
            for (ArtId id : all)
                if (doc_.find(id)->kind == ArtKind::envelope) envelopes.push_back(id);
            if (!envelopes.empty())
                doc_.setWarp(envelopes[pick(envelopes.size())],
                             Warp{static_cast<int>(1 + pick(15)), unit() * 2 - 1, unit() * 2 - 1, unit() * 2 - 1, coin()});
            break;
        }
        case 23:
            // Only one time in four within this case, about 1 in 120 steps overall, so layers are
            // seldom disposed.
            if (pick(4) == 0) doc_.dispose(layer());
            break;
        case 24:
        case 25: doc_.newArt(static_cast<ArtKind>(1 + pick(3)), Placement::insideOnTop, any(), &out); break;
        case 26: doc_.duplicate(any(), Placement::insideOnBottom, any(), &out); break;
        case 27: doc_.setPage(real(), real()); break;  // a negative size is refused
        case 28: doc_.setCurrentStyle(style()); break;
        case 29: doc_.setColourModel(static_cast<int>(pick(4))); break;
        }
    }

private:
    // For n == 0 this returns 0 rather than building a distribution over 0..n-1, because n-1 would
    // wrap around to the largest size_t.
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool coin() { return pick(2) == 1; }
    float real() { return std::uniform_real_distribution<float>(-300, 300)(rng_); }
    float unit() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
    std::vector<Segment> segments(std::size_t n) {
        std::vector<Segment> s(n);
        for (Segment& seg : s) seg = Segment{{real(), real()}, {real(), real()}, {real(), real()}, coin()};
        return s;
    }
    PathStyle style() {
        PathStyle s;
        s.fillPaint = coin();
        s.strokePaint = coin();
        // The fill uses one of two colour models with four random channels, while the stroke is
        // gray with only its first channel set.
        s.fill = Colour{static_cast<int>(pick(2)) == 0 ? kFour : kThree, {unit(), unit(), unit(), unit()}, 0};
        s.stroke = Colour{kGray, {unit(), 0, 0, 0}, 0};
        s.strokeWidth = unit() * 5;
        s.evenOdd = coin();
        s.lineCap = static_cast<int>(pick(3));
        s.lineJoin = static_cast<int>(pick(3));
        s.miterLimit = 1 + unit() * 9;
        return s;
    }

    Document& doc_;
    std::mt19937 rng_;
};

// Ids in forEach order; the test uses them to check that each object is still at the same address
// after an undo.
std::vector<ArtId> liveIds(const Document& doc) {
    std::vector<ArtId> ids;
    doc.forEach([&](const Art& a) { ids.push_back(a.id); });
    return ids;
}

// What the budget should count: every object in the layers and in symbol definitions, and their
// segments (outside a command nothing else stays allocated).
std::pair<std::size_t, std::size_t> recount(const Document& doc) {
    std::size_t objects = 0, segments = 0;
    // Assumes that every child listed is found; the counts include the layer and definition roots
    // themselves.
    std::function<void(ArtId)> walk = [&](ArtId id) {
        const Art* a = doc.find(id);
        ++objects;
        segments += a->segments.size();
        for (ArtId child : a->children) walk(child);
    };
    for (LayerId layer : doc.layers()) walk(layer);
    for (const Symbol& symbol : doc.symbols()) walk(symbol.definition);
    return {objects, segments};
}

class JournalRandom : public ::testing::TestWithParam<unsigned> {};

// Takes 150 unjournaled steps, then runs three rounds inside one open command, each making 200
// random steps and undoing them. After every round the dump, the budget counts and each old
// object's address must match what they were before the command.
TEST_P(JournalRandom, UndoRestoresTheDocumentExactly) {
    Document doc;
    RandomEditor editor(doc, GetParam());
    for (int i = 0; i < 150; ++i) editor.step();  // outside a command: not journaled
    EXPECT_EQ(doc.journalSize(), 0u);
    const auto counts = recount(doc);
    // The document's running totals must equal a full walk, so no change in the 150 steps leaked
    // or double-counted an object or a segment.
    EXPECT_EQ(std::pair(doc.objectCount(), doc.segmentCount()), counts);
    const std::string before = doc.debugDump();
    const std::vector<ArtId> existing = liveIds(doc);
    std::vector<const Art*> addresses;
    for (ArtId id : existing) addresses.push_back(doc.find(id));

    doc.beginCommand();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 200; ++i) editor.step();
        // Relies on 200 steps always changing something, even though many calls are refused.
        EXPECT_NE(doc.debugDump(), before);
        doc.undo();
        ASSERT_EQ(doc.debugDump(), before);
        EXPECT_EQ(doc.journalSize(), 0u);
        EXPECT_EQ(std::pair(doc.objectCount(), doc.segmentCount()), counts);
        // Undo must put back the same Art objects rather than rebuild them, so pointers taken
        // before the command stay valid.
        for (std::size_t i = 0; i < existing.size(); ++i) EXPECT_EQ(doc.find(existing[i]), addresses[i]);
    }
    // Changes committed with the command stay; a later undo has nothing to revert.
    for (int i = 0; i < 50; ++i) editor.step();
    const std::string committed = doc.debugDump();
    doc.commitCommand();
    EXPECT_FALSE(doc.commandOpen());
    // The history keeps what undo would bring back, so at least what shows is counted.
    EXPECT_GE(doc.objectCount(), recount(doc).first);
    EXPECT_GE(doc.segmentCount(), recount(doc).second);
    // With no command open, undo() has no journal to revert; only undoCommand steps back through
    // the history.
    doc.undo();
    EXPECT_EQ(doc.debugDump(), committed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, JournalRandom, ::testing::Values(1u, 2u, 3u, 17u, 99u, 2024u));

// Random commands (some with previews undone inside them), then random runs of undo and redo,
// each compared with the dump taken when that step was committed; a command committed after
// undo replaces what could be redone.
class HistoryRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(HistoryRandom, UndoAndRedoReplayCommittedStepsExactly) {
    Document doc;
    RandomEditor editor(doc, GetParam());
    // A second generator with the same seed but separate from the editor's, so choosing undo and
    // redo counts does not shift the edits.
    std::mt19937 rng(GetParam());
    // Unlike RandomEditor's pick, this one is inclusive, 0..n. So pick(2) == 0 has a one-in-three
    // chance, and pick(at) may undo every step.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    for (int i = 0; i < 100; ++i) editor.step();
    // timeline[k]: the document after k steps; `at`: the step the document is at.
    std::vector<std::string> timeline{doc.debugDump()};
    std::size_t at = 0;
    // The undo count equals at, the redo count equals the steps in the timeline beyond at, and the
    // dump equals timeline[at].
    auto check = [&] {
        ASSERT_EQ(doc.undoCount(), at);
        ASSERT_EQ(doc.redoCount(), timeline.size() - 1 - at);
        ASSERT_EQ(doc.debugDump(), timeline[at]);
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        doc.beginCommand();
        if (pick(2) == 0) {  // a preview, undone within the command
            for (int i = 0; i < 40; ++i) editor.step();
            doc.undo();
        }
        // While a command is open, stepping through the history is refused, even right after an
        // undo inside it.
        EXPECT_FALSE(doc.undoCommand());
        EXPECT_FALSE(doc.canUndo());
        const std::size_t steps = pick(40);
        for (std::size_t i = 0; i < steps; ++i) editor.step();
        // Read before committing: a command whose journal is empty adds no step, so the timeline
        // is left as it is.
        const bool changed = doc.journalSize() > 0;
        doc.commitCommand("step " + std::to_string(round));
        if (changed) {
            // Drops the dumps past at, just as a committed change drops whatever could have been
            // redone.
            timeline.resize(at + 1);
            timeline.push_back(doc.debugDump());
            ++at;
            EXPECT_EQ(doc.undoName(), "step " + std::to_string(round));
            EXPECT_FALSE(doc.canRedo());
        }
        ASSERT_NO_FATAL_FAILURE(check());
        for (std::size_t k = pick(at); k > 0; --k) {
            ASSERT_TRUE(doc.undoCommand());
            --at;
            ASSERT_NO_FATAL_FAILURE(check());
        }
        // Redoes between 0 and all of the steps that are left ahead of at.
        for (std::size_t j = pick(timeline.size() - 1 - at); j > 0; --j) {
            ASSERT_TRUE(doc.redoCommand());
            ++at;
            ASSERT_NO_FATAL_FAILURE(check());
        }
    }
    // All the way back and forth, twice: entries stay exact after being reverted many times.
    for (int pass = 0; pass < 2; ++pass) {
        while (doc.undoCommand()) --at;
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_FALSE(doc.canUndo());
        while (doc.redoCommand()) ++at;
        ASSERT_NO_FATAL_FAILURE(check());
        EXPECT_FALSE(doc.canRedo());
    }
    // The document stays usable: new art after a redo gets new ids, and its command undoes.
    doc.beginCommand();
    for (int i = 0; i < 30; ++i) editor.step();
    doc.commitCommand();
    while (doc.undoCommand()) {
    }
    EXPECT_EQ(doc.debugDump(), timeline[0]);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryRandom, ::testing::Values(1u, 5u, 17u, 99u, 2024u, 31337u));

TEST(History, StepsCarryTheirNamesAndANewCommandClearsRedo) {
    Document doc;
    const std::string empty = doc.debugDump();
    ArtId a = 0, b = 0;
    doc.beginCommand();
    ASSERT_EQ(doc.newRect(0, 0, 10, 10, false, &a), Status::ok);
    doc.commitCommand("Tessivo");
    const std::string first = doc.debugDump();
    doc.beginCommand();
    ASSERT_EQ(doc.setOpacity(a, 0.25f), Status::ok);
    doc.commitCommand("Opacity");
    EXPECT_EQ(doc.undoName(), "Opacity");
    // An empty name means there is nothing to redo.
    EXPECT_EQ(doc.redoName(), "");

    ASSERT_TRUE(doc.undoCommand());
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_EQ(doc.debugDump(), empty);
    EXPECT_EQ(doc.redoName(), "Tessivo");
    ASSERT_TRUE(doc.redoCommand());
    EXPECT_EQ(doc.debugDump(), first);
    EXPECT_EQ(doc.undoName(), "Tessivo");
    EXPECT_EQ(doc.redoName(), "Opacity");

    // A command that changed nothing keeps what can be redone; one that changed something
    // replaces it.
    doc.beginCommand();
    doc.commitCommand("Nothing");
    EXPECT_TRUE(doc.canRedo());
    doc.beginCommand();
    ASSERT_EQ(doc.newRect(0, 0, 5, 5, false, &b), Status::ok);
    doc.commitCommand("Rect");
    EXPECT_FALSE(doc.canRedo());
    EXPECT_FALSE(doc.redoCommand());
    // The Opacity step was dropped when Rect was committed, which leaves Tessivo and Rect.
    EXPECT_EQ(doc.undoCount(), 2u);
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_EQ(doc.find(b), nullptr);
    EXPECT_EQ(doc.debugDump(), first);
}

// A change outside a command cannot be undone: the history is forgotten, and undo never
// touches objects that change freed or moved.
TEST(History, AChangeOutsideACommandForgetsTheHistory) {
    // Each entry changes either `a` or a document-wide setting without opening a command.
    const std::vector<std::pair<const char*, std::function<void(Document&, ArtId)>>> changes = {
        {"dispose", [](Document& d, ArtId a) { d.dispose(a); }},
        {"move", [](Document& d, ArtId a) { d.move(a, Placement::belowAll, 0); }},
        {"segments", [](Document& d, ArtId a) { d.setSegments(a, 4, {Segment{}}); }},
        {"transform", [](Document& d, ArtId a) { d.transform(a, Matrix{2, 0, 0, 2, 0, 0}, 1); }},
        {"opacity", [](Document& d, ArtId a) { d.setOpacity(a, 0.5f); }},
        {"page", [](Document& d, ArtId) { d.setPage(100, 100); }},
        {"current style", [](Document& d, ArtId) { d.setCurrentStyle(PathStyle{}); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Document doc;
        ArtId a = 0, b = 0;
        doc.beginCommand();
        ASSERT_EQ(doc.newRect(0, 0, 10, 10, false, &a), Status::ok);
        ASSERT_EQ(doc.newRect(0, 0, 20, 20, false, &b), Status::ok);
        doc.commitCommand();
        doc.beginCommand();
        ASSERT_EQ(doc.dispose(b), Status::ok);
        doc.commitCommand();
        // After this there is one step to undo and one to redo, so the change below must clear
        // both lists.
        ASSERT_TRUE(doc.undoCommand());  // one step to undo, one to redo
        change(doc, a);
        const std::string after = doc.debugDump();
        EXPECT_FALSE(doc.canUndo());
        EXPECT_FALSE(doc.canRedo());
        EXPECT_FALSE(doc.undoCommand());
        EXPECT_FALSE(doc.redoCommand());
        EXPECT_EQ(doc.historyBytes(), 0u);
        // The refused undo and redo calls above must leave the document untouched.
        EXPECT_EQ(doc.debugDump(), after);
    }
}

TEST(History, TheBudgetDropsTheOldestStepsFirst) {
    Document doc;
    ArtId p = 0;
    // Made outside a command, so no history step holds its creation.
    ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &p), Status::ok);
    // Each command replaces the path's 1000 segments: its step keeps the 1000 it replaced.
    std::vector<std::string> dumps;
    std::vector<std::size_t> sizes;
    for (int c = 0; c < 4; ++c) {
        dumps.push_back(doc.debugDump());
        doc.beginCommand();
        ASSERT_EQ(doc.setAllSegments(p, std::vector<Segment>(1000, Segment{{float(c), 0}, {}, {}, false})), Status::ok);
        doc.commitCommand();
        sizes.push_back(doc.historyBytes());
    }
    // sizes[1] - sizes[0] would be smaller, because the first command replaced an empty list.
    // Taking step 2 minus step 1 measures one step of 1000 kept segments.
    const std::size_t step = sizes[2] - sizes[1];
    EXPECT_GE(step, 1000 * sizeof(Segment));
    // The upper bound leaves room for overhead per step of up to 100 segments' worth.
    EXPECT_LT(step, 1100 * sizeof(Segment));

    // Room for two and a half steps: the two oldest go, the two newest still undo exactly.
    doc.setHistoryBudget(step * 5 / 2);
    EXPECT_EQ(doc.undoCount(), 2u);
    EXPECT_LE(doc.historyBytes(), step * 5 / 2);
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_EQ(doc.debugDump(), dumps[3]);
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_EQ(doc.debugDump(), dumps[2]);
    EXPECT_FALSE(doc.undoCommand());
    ASSERT_TRUE(doc.redoCommand());
    EXPECT_EQ(doc.debugDump(), dumps[3]);

    // New steps push out the oldest; a budget of 0 keeps nothing.
    for (int c = 0; c < 2; ++c) {
        doc.beginCommand();
        ASSERT_EQ(doc.setAllSegments(p, std::vector<Segment>(1000, Segment{{0, float(c)}, {}, {}, false})), Status::ok);
        doc.commitCommand();
    }
    // The redo step was cleared by the first commit. The two new steps then push the c = 2 step
    // out, because three full steps exceed 2.5.
    EXPECT_EQ(doc.undoCount(), 2u);
    EXPECT_FALSE(doc.canRedo());
    ASSERT_TRUE(doc.undoCommand());
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_EQ(doc.debugDump(), dumps[3]);
    // A budget of 0 empties the history, and every later commit is dropped at once.
    doc.setHistoryBudget(0);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.historyBytes(), 0u);
    doc.beginCommand();
    ASSERT_EQ(doc.setOpacity(p, 0.5f), Status::ok);
    doc.commitCommand();
    EXPECT_FALSE(doc.canUndo());
}

// An undone creation keeps its subtree unlinked: that memory counts until it is redone.
TEST(History, UndoneCreationsCountAgainstTheBudget) {
    Document doc;
    doc.beginCommand();
    for (int i = 0; i < 100; ++i) {
        ArtId id = 0;
        ASSERT_EQ(doc.newRect(0, 0, 1, 1, false, &id), Status::ok);
    }
    doc.commitCommand();
    const std::size_t committed = doc.historyBytes();
    ASSERT_TRUE(doc.undoCommand());
    // After undo, the 100 unlinked rects are held by the history, so each counts at least
    // sizeof(Art) on top of the committed bytes.
    EXPECT_GT(doc.historyBytes(), committed + 100 * sizeof(Art));
    ASSERT_TRUE(doc.redoCommand());
    // Redo links them back into the document, and the count returns exactly to the committed
    // figure.
    EXPECT_EQ(doc.historyBytes(), committed);
    ASSERT_TRUE(doc.undoCommand());
    doc.setHistoryBudget(committed);  // too small for the undone step: it goes, and its objects
    EXPECT_FALSE(doc.canRedo());
    EXPECT_EQ(doc.historyBytes(), 0u);
}

// Inside one open command, undo() reverts what changed since the command began or since the last
// undo(). The command stays open throughout.
TEST(Journal, UndoRevertsOnlySinceTheLastUndo) {
    Document doc;
    ArtId a = 0, b = 0;
    doc.beginCommand();
    ASSERT_EQ(doc.newRect(0, 0, 1, 1, false, &a), Status::ok);
    doc.undo();
    EXPECT_EQ(doc.find(a), nullptr);
    const std::string empty = doc.debugDump();
    ASSERT_EQ(doc.newRect(0, 0, 2, 2, false, &b), Status::ok);
    // Undo frees the rect but not its id; the next object gets a higher one.
    EXPECT_GT(b, a);  // ids are not reused, even after an undo
    ASSERT_EQ(doc.setOpacity(b, 0.5f), Status::ok);
    doc.undo();
    EXPECT_EQ(doc.debugDump(), empty);
    doc.undo();  // nothing changed: nothing happens
    EXPECT_EQ(doc.debugDump(), empty);
    EXPECT_TRUE(doc.commandOpen());
}

// A style change journals only the parts that changed (each colour, and the rest together),
// and undo, redo and undo again give back each side exactly, as does an undo inside the command.
TEST(Journal, AStyleChangeKeepsOnlyThePartsThatChanged) {
    PathStyle start;
    start.fill = Colour{kThree, {0.25f, 0.5f, 0.75f, 0}, 0};
    start.stroke = Colour{kGray, {0.5f, 0, 0, 0}, 0};
    start.strokeWidth = 2;
    const Colour red{kFour, {0, 1, 1, 0}, 0};
    // The third field of each case is the number of journal entries per path: fill, stroke, and
    // all the other fields together count one each.
    const std::vector<std::tuple<const char*, std::function<void(PathStyle&)>, std::size_t>> cases = {
        {"nothing", [](PathStyle&) {}, 0},
        {"fill", [&](PathStyle& s) { s.fill = red; }, 1},
        {"stroke", [&](PathStyle& s) { s.stroke = red; }, 1},
        {"one channel", [](PathStyle& s) { s.stroke.channel[0] = 0.125f; }, 1},
        {"paint flags", [](PathStyle& s) { s.fillPaint = false; s.strokePaint = false; }, 1},
        {"width", [](PathStyle& s) { s.strokeWidth = 0.5f; }, 1},
        {"cap and join", [](PathStyle& s) { s.lineCap = 2; s.lineJoin = 1; }, 1},
        {"miter and even-odd", [](PathStyle& s) { s.miterLimit = 10; s.evenOdd = true; }, 1},
        {"fill and stroke", [&](PathStyle& s) { s.fill = red; s.stroke = red; }, 2},
        {"everything", [&](PathStyle& s) {
             s = PathStyle{};
             s.fill = red;
             s.evenOdd = true;
         }, 3},
    };
    for (const auto& [name, change, entries] : cases) {
        SCOPED_TRACE(name);
        Document doc;
        ArtId group = 0, a = 0, b = 0;
        // setStyle on the group reaches both paths, so each case expects twice its count in the
        // journal.
        ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group), Status::ok);
        ASSERT_EQ(doc.newArt(ArtKind::path, Placement::insideOnTop, group, &a), Status::ok);
        ASSERT_EQ(doc.newArt(ArtKind::path, Placement::insideOnTop, group, &b), Status::ok);
        ASSERT_EQ(doc.setStyle(group, start), Status::ok);
        PathStyle wanted = start;
        change(wanted);
        const std::string before = doc.debugDump();

        doc.beginCommand();
        ASSERT_EQ(doc.setStyle(group, wanted), Status::ok);  // both paths
        EXPECT_EQ(doc.journalSize(), 2 * entries);
        EXPECT_EQ(doc.find(a)->style, wanted);
        const std::string after = doc.debugDump();
        // An undo inside the command, then the same change again, so that the committed step comes
        // from a journal that was already reverted once.
        doc.undo();
        EXPECT_EQ(doc.debugDump(), before);
        ASSERT_EQ(doc.setStyle(group, wanted), Status::ok);
        doc.commitCommand();
        // A change of nothing commits no step.
        EXPECT_EQ(doc.canUndo(), entries > 0);
        if (entries == 0) continue;
        // Two full passes show that an entry stays exact after being reverted and replayed.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(doc.undoCommand());
            EXPECT_EQ(doc.debugDump(), before);
            ASSERT_TRUE(doc.redoCommand());
            EXPECT_EQ(doc.debugDump(), after);
        }
    }
}

TEST(Journal, AppendingSegmentByPointKeepsTheJournalSmall) {
    Document doc;
    doc.beginCommand();
    ArtId p = 0;
    ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &p), Status::ok);
    // Each call splices at index i, the current end of the path, so every call is an append.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(doc.setSegments(p, static_cast<std::size_t>(i), {Segment{{float(i), 0}, {}, {}, false}}), Status::ok);
    // 1000 appends must not grow the journal past two entries.
    EXPECT_LE(doc.journalSize(), 2u);
    // A replacement inside what the path held before the splice run is still journaled.
    ArtId q = 0;
    ASSERT_EQ(doc.newRect(0, 0, 1, 1, false, &q), Status::ok);
    doc.commitCommand();
    const std::string before = doc.debugDump();
    doc.beginCommand();
    // Three splices at 4, 5 and 6 form a run. The next two calls reach back to indices 2 and 0,
    // before that run began, so they must be journaled on their own for undo to be exact.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(doc.setSegments(q, 4 + static_cast<std::size_t>(i), {Segment{}}), Status::ok);
    ASSERT_EQ(doc.setSegments(q, 2, {Segment{}, Segment{}}), Status::ok);
    ASSERT_EQ(doc.setSegments(q, 0, {Segment{}}), Status::ok);
    doc.undo();
    EXPECT_EQ(doc.debugDump(), before);
}

}  // namespace
}  // namespace kelvo::doc
