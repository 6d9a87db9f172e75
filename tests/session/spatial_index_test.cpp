// Hit-testing through the spatial index finds what the walk over every object finds, also after
// changes, undos and redos that the index followed.
#include "session/spatial_index.h"
#include "session/workspace.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvo::session {
namespace {

using doc::ArtId;
using doc::Document;
using doc::Point;
using doc::Rect;

// The objects selectInRect selects, with or without the index.
std::vector<ArtId> selectedBy(Document& document, const Rect& area, const SpatialIndex* index) {
    // With a null index selectInRect gives the answer the test compares against; the selection is
    // read and then cleared, so the next call starts from nothing selected.
    selectInRect(document, area, false, 0, index);
    std::vector<ArtId> ids = selectedObjects(document);
    selectNone(document);
    return ids;
}

// The seed 7 makes every run build the same 120 shapes; fill is off when pick(3) gives 0, about a
// third of them, so hits on strokes alone are covered as well as filled areas.
TEST(SpatialIndex, HitsEqualTheWalksAfterRandomChanges) {
    Document document;
    SpatialIndex index;
    std::mt19937 rng(7);
    auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); };
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const Shape shapes[] = {Shape::rectangle, Shape::ellipse, Shape::star, Shape::line};
    for (int i = 0; i < 120; ++i) {
        doc::PathStyle style = document.currentStyle();
        style.fillPaint = pick(3) != 0;
        style.strokeWidth = static_cast<float>(real(0, 12));
        document.setCurrentStyle(style);
        // Positions run past the page on every side, so objects partly or wholly off it are
        // indexed too.
        const double x = real(-50, 650), y = real(-50, 850);
        draw(document, {shapes[pick(4)], {x, y}, {x + real(2, 120), y + real(2, 90)}});
    }
    // The index learns of the 120 shapes only through the changes the document hands over here.
    index.update(document, document.takeChanges());

    // The table of points: a grid over the page and beyond, and every object's corners.
    std::vector<Point> points;
    // With steps of 23 and 29 the grid has 33 columns (-60 to 676) and 32 rows (-60 to 839), 1056
    // points before corners are added.
    for (double x = -60; x <= 680; x += 23) for (double y = -60; y <= 860; y += 29) points.push_back({x, y});
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<Point> table = points;
        document.forEach([&](const doc::Art& art) {
            const Rect b = document.bounds(art.id);
            table.push_back({b.left, b.top});
            table.push_back({b.right, b.bottom});
        });
        // Each point is tried with no tolerance and with 4; hitsAt without an index is the
        // reference answer.
        for (const Point& at : table)
            for (double tolerance : {0.0, 4.0})
                ASSERT_EQ(hitsAt(document, at, tolerance, 0, &index), hitsAt(document, at, tolerance))
                    << at.x << ", " << at.y << " within " << tolerance;
        // Rects are left, top, right, bottom: the second covers the whole grid, the third is one
        // unit square.
        for (const Rect& area : {Rect{0, 300, 200, 100}, Rect{-100, 900, 700, -100}, Rect{305, 400, 306, 399}})
            ASSERT_EQ(selectedBy(document, area, &index), selectedBy(document, area, nullptr));
    };
    compare("as drawn");

    // Changes as the studio makes them, each a step; the index follows the document's marks.
    for (int round = 0; round < 30; ++round) {
        std::vector<ArtId> all;
        // Only direct children of the current layer are picked, so art inside a group made by case
        // 3 is not changed on its own.
        for (ArtId id : document.find(document.currentLayer())->children) all.push_back(id);
        if (all.empty()) break;
        const ArtId any = all[pick(all.size())];
        document.beginCommand();
        switch (pick(7)) {
        case 0: document.transform(any, doc::Matrix{1, 0, 0, 1, real(-80, 80), real(-80, 80)}, 1); break;
        case 1: document.dispose(any); break;
        case 2: document.duplicate(any, doc::Placement::aboveAll, 0, nullptr); break;
        case 3: {
            selectNone(document);
            document.setSelected(any, true);
            document.setSelected(all[pick(all.size())], true);
            // An Error from grouping is swallowed so the round goes on and its command is still
            // committed.
            try { groupSelection(document); } catch (const Error&) {}
            break;
        }
        case 4: {
            doc::PathStyle style = document.currentStyle();
            style.strokeWidth = static_cast<float>(real(0, 30));
            document.setStyle(any, style);
            break;
        }
        case 5: document.move(any, doc::Placement::belowAll, 0); break;
        case 6: document.setHidden(any, true); break;
        }
        document.commitCommand("step");
        // Random undos and redos after the commit give the index changes that did not come from a
        // fresh edit.
        if (pick(4) == 0) document.undoCommand();
        if (pick(6) == 0) document.redoCommand();
        // The index is updated after every round but compared only every fifth one (rounds 4, 9,
        // ...), so it must stay right across several updates.
        index.update(document, document.takeChanges());
        if (round % 5 == 4) compare("after changes");
    }
    compare("at the end");
}

}  // namespace
}  // namespace kelvo::session
