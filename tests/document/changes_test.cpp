// The marks of what changed (takeChanges): each change, undo and redo reports what it touched.
#include "document/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace kelvo::doc {
namespace {

// Scans the reported objects for this id and returns its mark bits. An object missing from the
// list gives 0, so a result of 0 means "not reported". If an id appears twice, the first entry
// wins.
std::uint16_t bitsOf(const Document::Changes& changes, ArtId id) {
    for (const auto& [object, bits] : changes.objects)
        if (object == id) return bits;
    return 0;
}

// Sets up a rectangle a, an oval b and an empty group at the top of the current layer. Each test
// case then edits this known state.
struct Fixture {
    Document doc;
    ArtId a = 0, b = 0, group = 0;
    Fixture() {
        doc.newRect(0, 0, 10, 10, false, &a);
        doc.newOval(20, 20, 40, 30, false, &b);
        doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group);
        // Takes the creation marks here so each case starts from an empty change set. Without
        // this, every case would also see a, b and the group reported as added.
        doc.takeChanges();
    }
};

// Each edit runs once bare and once inside a command. The test checks the exact bits reported for
// the touched object, that taking the changes clears them, and, for recorded commands, that undo
// and redo report the same object.
TEST(Changes, EachMutationMarksWhatItTouched) {
    // A four-channel fill built once. The "fill only" case copies just this fill onto the object's
    // own style, so the fill is the only difference.
    const PathStyle red = [] {
        PathStyle s;
        s.fill = {kFour, {0, 1, 1, 0}, 0};
        return s;
    }();
    // Each case names an edit, applies it to a fresh fixture and returns the id whose bits are
    // compared with the expected mask.
    struct Case {
        const char* name;
        std::function<ArtId(Fixture&)> change;  // returns the object it touched
        std::uint16_t bits;
    };
    const Case cases[] = {
        {"new path", [](Fixture& f) { ArtId id = 0; f.doc.newArt(ArtKind::path, Placement::aboveAll, 0, &id); return id; },
         Document::kAdded},
        {"dispose", [](Fixture& f) { f.doc.dispose(f.a); return f.a; }, Document::kRemoved},
        {"move into a group", [](Fixture& f) { f.doc.move(f.a, Placement::insideOnTop, f.group); return f.a; },
         Document::kOrder},
        {"segments", [](Fixture& f) { f.doc.setSegments(f.a, 0, {Segment{{1, 1}, {1, 1}, {1, 1}, true}}); return f.a; },
         Document::kGeometry},
        {"transform", [](Fixture& f) { f.doc.transform(f.b, Matrix{1, 0, 0, 1, 5, 5}, 1); return f.b; },
         Document::kGeometry},
        {"fill only", [red](Fixture& f) {
             // Starts from the object's current style so only the fill differs, which the test
             // expects to be marked kFill alone rather than kStyle.
             PathStyle s = f.doc.find(f.a)->style;
             s.fill = red.fill;
             f.doc.setStyle(f.a, s);
             return f.a;
         }, Document::kFill},
        {"width", [](Fixture& f) {
             // Only the stroke width differs here, and the expected mark is kStyle rather than
             // kFill.
             PathStyle s = f.doc.find(f.a)->style;
             s.strokeWidth = 3;
             f.doc.setStyle(f.a, s);
             return f.a;
         }, Document::kStyle},
        {"opacity", [](Fixture& f) { f.doc.setOpacity(f.b, 0.5f); return f.b; }, Document::kEffect},
        {"locked", [](Fixture& f) { f.doc.setLocked(f.b, true); return f.b; }, Document::kFlags},
        // The view writes it as the element's display.
        {"hidden", [](Fixture& f) { f.doc.setHidden(f.b, true); return f.b; }, Document::kFlags | Document::kOther},
        {"selected, unrecorded", [](Fixture& f) { f.doc.setSelectedUnrecorded(f.b, true); return f.b; },
         Document::kSelection},
        {"name", [](Fixture& f) { f.doc.setName(f.b, "x"); return f.b; }, Document::kOther},
        {"a kept attribute", [](Fixture& f) { f.doc.setAttributes(f.a, {{"class", "x"}}); return f.a; }, Document::kOther},
        {"notes alone", [](Fixture& f) {
             // Both attribute names share the data-kelvo- prefix, and the expected mark is kNotes
             // alone. The "class" attribute above reports kOther instead.
             f.doc.setAttributes(f.a, {{"data-kelvo-recipe", "r1"}, {"data-kelvo-input", "r2"}});
             return f.a;
         }, Document::kNotes},
    };
    for (const Case& c : cases) {
        // Running each edit both outside and inside a command shows that the marks come from the
        // edit itself, not from committing.
        for (bool command : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (command ? " in a command" : ""));
            // A fresh fixture for every run keeps one case's edits and marks from leaking into the
            // next.
            Fixture f;
            if (command) f.doc.beginCommand();
            const ArtId object = c.change(f);
            if (command) f.doc.commitCommand("step");
            // Uses ASSERT rather than EXPECT because, with nothing pending, the checks that follow
            // would be meaningless.
            ASSERT_TRUE(f.doc.hasChanges());
            Document::Changes changes = f.doc.takeChanges();
            // Compares for equality rather than testing one bit, so an edit that reports extra
            // bits also fails. For example, a width change that also set kFill would fail here.
            EXPECT_EQ(bitsOf(changes, object), c.bits);
            EXPECT_FALSE(f.doc.hasChanges());
            // A second take must come back empty, so each change is handed out once and then
            // forgotten.
            EXPECT_TRUE(f.doc.takeChanges().empty()) << "taken once";
            // Outside a command there is no step to undo, and setSelectedUnrecorded records no
            // step either, so only recorded edits go on to the undo and redo checks.
            if (!command || c.bits == Document::kSelection) continue;  // the unrecorded makes no step
            // Undo and redo mark the same objects; creation and removal swap.
            std::uint16_t swapped = c.bits;
            // Undoing an addition takes the object away and undoing a removal brings it back, so
            // only these two marks flip. Every other mark is expected unchanged on undo.
            if (c.bits == Document::kAdded) swapped = Document::kRemoved;
            if (c.bits == Document::kRemoved) swapped = Document::kAdded;
            ASSERT_TRUE(f.doc.undoCommand());
            EXPECT_EQ(bitsOf(f.doc.takeChanges(), object), swapped) << "undo";
            ASSERT_TRUE(f.doc.redoCommand());
            EXPECT_EQ(bitsOf(f.doc.takeChanges(), object), c.bits) << "redo";
        }
    }
}

// Checks the document-wide flags (layers, page, guides) next to the per-object marks, both on
// commit and on undo. It also checks an in-command undo of a preview.
TEST(Changes, DocumentLevelMarks) {
    Fixture f;
    f.doc.beginCommand();
    LayerId layer = 0;
    f.doc.insertLayer(0, Placement::aboveAll, &layer);
    f.doc.setPage(100, 200);
    f.doc.commitCommand("layer and page");
    Document::Changes changes = f.doc.takeChanges();
    // Inserting a layer and setting the page happen in one command, so a single take is expected
    // to carry both flags.
    EXPECT_TRUE(changes.layers && changes.page);
    EXPECT_EQ(bitsOf(changes, layer), Document::kAdded);
    // Undoing the command removes the layer again, so the same two flags return with the layer's
    // bit flipped to kRemoved.
    f.doc.undoCommand();
    changes = f.doc.takeChanges();
    EXPECT_TRUE(changes.layers && changes.page);
    EXPECT_EQ(bitsOf(changes, layer), Document::kRemoved);

    // A guide anywhere in a subtree that comes or goes is said.
    ArtId guide = 0;
    // The guide is created inside the group, so the disposal below removes it only indirectly. The
    // guides flag must still be raised.
    f.doc.newArt(ArtKind::path, Placement::insideOnTop, f.group, &guide);
    f.doc.setGuide(guide, true);
    // Drops the marks from creating the guide and flagging it, so the next take holds only what
    // the disposal reported.
    f.doc.takeChanges();
    f.doc.dispose(f.group);
    EXPECT_TRUE(f.doc.takeChanges().guides);

    // A preview undone inside its command marks what it touched.
    f.doc.beginCommand();
    f.doc.setOpacity(f.a, 0.25f);
    // Drops the opacity mark so the take after undo shows only what the undo itself reported.
    f.doc.takeChanges();
    // undo rolls back inside the still-open command. The reverted object is expected to stay
    // marked kEffect.
    f.doc.undo();
    EXPECT_EQ(bitsOf(f.doc.takeChanges(), f.a), Document::kEffect);
    // Closes the command opened above.
    f.doc.commitCommand();
}

// Every object whose content, parent or existence differs between two takes was reported (a
// parent's list of children changes with the child that came, went or moved): random changes,
// undos and redos never slip past the marks.
struct Shown {
    // Kept apart from the text so the checks below can walk up from an object to its ancestors.
    ArtId parent;
    std::string text;
};
// Writes each visited object's kind, parent, flags, opacity, blend mode, name, stroke width, paint
// flags, colour channels and segments into one string keyed by id. An id whose string differs
// between two snapshots must have been reported. Of each segment only the anchor and the x of the
// out handle are written, and children lists are not written at all.
std::map<ArtId, Shown> snapshot(const Document& doc) {
    std::map<ArtId, Shown> objects;
    doc.forEach([&](const Art& a) {
        std::ostringstream out;
        // The five flags are streamed with no separator between them. For example, closed and
        // selected alone give 10100.
        out << static_cast<int>(a.kind) << ' ' << a.parent << ' ' << a.closed << a.guide << a.selected << a.locked
            << a.hidden << ' ' << a.opacity << ' ' << int(a.blendMode) << ' ' << a.name << ' ' << a.style.strokeWidth
            << a.style.fillPaint << a.style.strokePaint;
        for (float v : a.style.fill.channel) out << ' ' << v;
        for (float v : a.style.stroke.channel) out << ' ' << v;
        for (const Segment& s : a.segments) out << ' ' << s.anchor.x << ',' << s.anchor.y << ',' << s.out.x;
        objects[a.id] = {a.parent, out.str()};
    });
    return objects;
}

// Runs twelve seeded runs of 60 rounds each. Every round applies one to four random edits,
// sometimes inside a command and sometimes followed by undo or redo, then compares the snapshots
// taken before and after against what takeChanges reported.
TEST(Changes, RandomEditsNeverSlipPast) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Document doc;
        std::mt19937 rng(seed);
        // Returns a value in 0 … n−1. When n is 0 it returns 0 instead of dividing by zero.
        auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
        // Gives whole numbers 0 … 199 as floats, so every coordinate is finite and exact.
        auto real = [&] { return static_cast<float>(pick(200)); };
        for (int round = 0; round < 60; ++round) {
            const auto before = snapshot(doc);
            // Two rounds in three open a command, since pick(3) is 0 only one time in three.
            const bool command = pick(3) != 0;
            if (command) doc.beginCommand();
            for (int i = 0, n = 1 + static_cast<int>(pick(4)); i < n; ++i) {
                std::vector<ArtId> all;
                doc.forEach([&](const Art& a) { all.push_back(a.id); });
                const ArtId any = all[pick(all.size())];
                ArtId out = 0;
                PathStyle style;
                // Produces a style that differs from the default only in one randomly chosen fill
                // channel, set to 0.5.
                style.fill.channel[pick(4)] = 0.5f;
                switch (pick(13)) {
                case 0: doc.newRect(real(), real(), real(), real(), false, &out); break;
                case 1: doc.newArt(ArtKind::group, Placement::aboveAll, 0, &out); break;
                case 2: doc.dispose(any); break;
                case 3: doc.duplicate(any, Placement::aboveAll, 0, &out); break;
                // Tries placement codes 1 … 6 against a second random reference, which can be the
                // moved object itself.
                case 4: doc.move(any, static_cast<Placement>(1 + pick(6)), all[pick(all.size())]); break;
                case 5: doc.transform(any, Matrix{1, 0, 0, 1, real(), 0}, 1); break;
                case 6: doc.setStyle(any, style); break;
                case 7: doc.setOpacity(any, 0.5f); break;
                case 8: doc.setSelectedUnrecorded(any, pick(2)); break;
                case 9: doc.setSelected(any, pick(2)); break;
                case 10: doc.setAllSegments(any, {Segment{{real(), 0}, {0, 0}, {0, 0}, true}}); break;
                case 11: doc.setHidden(any, pick(2)); break;
                case 12: doc.insertLayer(0, Placement::aboveAll, &out); break;
                }
            }
            if (command) {
                // One command in four is rolled back with undo before it is committed, as a
                // preview would be.
                if (pick(4) == 0) doc.undo();
                doc.commitCommand("step");
            }
            // Undo and redo can both happen in the same round, so both paths are compared against
            // the snapshots.
            if (pick(4) == 0) doc.undoCommand();
            if (pick(6) == 0) doc.redoCommand();
            // Takes the after snapshot before takeChanges so both describe the same state.
            const auto after = snapshot(doc);
            const Document::Changes changes = doc.takeChanges();
            for (const auto& [id, shown] : after) {
                auto was = before.find(id);
                // Skips objects whose text is unchanged. Reporting them anyway is not counted as
                // an error.
                if (was != before.end() && was->second.text == shown.text) continue;
                if (was == before.end()) {
                    // Come with its subtree: the root of what came is reported.
                    ArtId root = id;
                    while (!(bitsOf(changes, root) & Document::kAdded) && after.count(root)) root = after.at(root).parent;
                    EXPECT_TRUE(bitsOf(changes, root) & Document::kAdded) << "object " << id << " added unreported";
                    continue;
                }
                // Any nonzero bit is enough for a changed object here, because the exact marks are
                // checked in the first test.
                EXPECT_NE(bitsOf(changes, id), 0) << "object " << id << " changed unreported: " << was->second.text
                                                  << " -> " << shown.text;
            }
            for (const auto& [id, shown] : before) {
                if (after.count(id)) continue;
                // Gone with its subtree: the root of what went is reported removed.
                ArtId root = id;
                while (!(bitsOf(changes, root) & Document::kRemoved) && before.count(root)) root = before.at(root).parent;
                EXPECT_TRUE(bitsOf(changes, root) & Document::kRemoved) << "object " << id << " removed unreported";
            }
        }
    }
}

}  // namespace
}  // namespace kelvo::doc
