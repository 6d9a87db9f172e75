// The document's budget: a change that would pass it is refused whole, one that fits exactly is not.
#include "document/document.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::doc {
namespace {

// A layer holding a group with a rectangle in it, and a second rectangle (an envelope's shape).
struct Drawing {
    Document doc;
    ArtId group = 0, rect = 0, shape = 0;
    Drawing() {
        EXPECT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group), Status::ok);
        EXPECT_EQ(doc.newRect(0, 0, 10, 10, false, &rect), Status::ok);
        EXPECT_EQ(doc.move(rect, Placement::insideOnTop, group), Status::ok);
        EXPECT_EQ(doc.newRect(-5, -5, 20, 20, false, &shape), Status::ok);
    }
};

TEST(Budget, ChangesThatWouldPassItAreRefusedWhole) {
    Segment s{};
    struct Row {
        const char* name;
        std::function<Status(Drawing&)> change;
        std::size_t objects, segments;  // what the change adds
    };
    ArtId out = 0;
    int symbol = 0;
    const Row rows[] = {
        {"new path", [&](Drawing& d) { return d.doc.newArt(ArtKind::path, Placement::aboveAll, 0, &out); }, 1, 0},
        {"new oval", [&](Drawing& d) { return d.doc.newOval(0, 0, 5, 5, false, &out); }, 1, 4},
        {"append", [&](Drawing& d) { return d.doc.setSegments(d.rect, 4, {s}); }, 0, 1},
        {"replace and grow", [&](Drawing& d) { return d.doc.setSegments(d.rect, 2, {s, s, s}); }, 0, 1},
        {"set all", [&](Drawing& d) { return d.doc.setAllSegments(d.rect, std::vector<Segment>(6)); }, 0, 2},
        {"duplicate", [&](Drawing& d) { return d.doc.duplicate(d.group, Placement::aboveAll, 0, &out); }, 2, 4},
        {"new layer", [&](Drawing& d) { return d.doc.insertLayer(0, Placement::aboveAll, &out); }, 1, 0},
        {"symbol", [&](Drawing& d) { return d.doc.newSymbolFromArt(d.group, &symbol); }, 2, 4},
        {"envelope", [&](Drawing& d) { return d.doc.makeEnvelope(d.rect, d.shape, &out); }, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One object or one segment short: refused, nothing changed, and the document says why.
        for (int dimension = 0; dimension < 2; ++dimension) {
            if ((dimension == 0 ? row.objects : row.segments) == 0) continue;
            Drawing d;
            d.doc.setBudget(Budget{d.doc.segmentCount() + row.segments - (dimension == 1),
                                   d.doc.objectCount() + row.objects - (dimension == 0)});
            const std::string before = d.doc.debugDump();
            EXPECT_FALSE(d.doc.budgetExceeded());
            EXPECT_EQ(row.change(d), Status::overBudget);
            EXPECT_EQ(d.doc.debugDump(), before);
            EXPECT_TRUE(d.doc.budgetExceeded());
        }
        // Exactly enough: done.
        Drawing d;
        d.doc.setBudget(Budget{d.doc.segmentCount() + row.segments, d.doc.objectCount() + row.objects});
        EXPECT_EQ(row.change(d), Status::ok);
        EXPECT_FALSE(d.doc.budgetExceeded());
    }
}

TEST(Budget, AFullDocumentCanStillShrinkAndUndo) {
    Drawing d;
    d.doc.setBudget(Budget{d.doc.segmentCount(), d.doc.objectCount()});
    d.doc.beginCommand();
    EXPECT_EQ(d.doc.setAllSegments(d.rect, std::vector<Segment>(2)), Status::ok);
    EXPECT_EQ(d.doc.setSegments(d.rect, 0, {Segment{}, Segment{}}), Status::ok);  // replaces only
    EXPECT_EQ(d.doc.transform(d.group, Matrix{2, 0, 0, 2, 0, 0}, 2), Status::ok);
    EXPECT_EQ(d.doc.dispose(d.shape), Status::ok);
    d.doc.undo();  // gives back what the budget held
    EXPECT_EQ(d.doc.segmentCount(), d.doc.budget().segments);
    EXPECT_EQ(d.doc.find(d.rect)->segments.size(), 4u);
}

TEST(Budget, TheJournalOfAnOpenCommandHoldsNoMoreThanTheBudget) {
    // Rewriting a point again and again inside one command keeps a copy each time: the journal
    // may hold as many segments as the budget (here its floor of 4096), no more.
    Drawing d;
    d.doc.setBudget(Budget{100, 100});
    d.doc.beginCommand();
    const Segment moved{{1, 1}, {1, 1}, {1, 1}, false};
    int rewrites = 0;
    while (rewrites < 10000 && d.doc.setSegments(d.rect, rewrites % 4 == 0 ? 0 : 2, {moved}) == Status::ok) ++rewrites;
    EXPECT_GT(rewrites, 1000);
    EXPECT_LT(rewrites, 10000) << "the journal's copies are bounded";
    EXPECT_TRUE(d.doc.budgetExceeded());
    d.doc.undo();  // gives the journal's room back
    EXPECT_EQ(d.doc.setSegments(d.rect, 0, {moved}), Status::ok);
    d.doc.commitCommand();
    EXPECT_EQ(d.doc.find(d.rect)->segments[0].anchor, moved.anchor);
}

TEST(Budget, NewDocumentsTakeTheDefault) {
    const Budget saved = Document::defaultBudget();
    Document::setDefaultBudget(Budget{10, 3});
    Document doc;
    Document::setDefaultBudget(saved);
    ArtId a = 0, b = 0, c = 0;
    EXPECT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &a), Status::ok);
    EXPECT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &b), Status::ok);  // with the layer: 3
    EXPECT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &c), Status::overBudget);
    EXPECT_EQ(Document().budget().objects, saved.objects);
}

}  // namespace
}  // namespace kelvo::doc
