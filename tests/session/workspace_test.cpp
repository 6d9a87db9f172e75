/*
 * Tests of the workspace functions that draw shapes, hit-test, select, group, transform, arrange,
 * copy, paste and restyle art in a doc::Document, and of the undo steps they leave behind. The
 * fixture's helpers set the document's current style before drawing, because draw takes fill and
 * stroke from there, and select an object by dragging a rectangle over its bounds. Points use a y
 * axis pointing up, and Rect is written left, top, right, bottom with top above bottom. The last
 * test replays 200 random steps and checks that a SelectionSummary fed only the document's change
 * marks agrees with fresh selection queries whenever it is asked.
 */
#include "session/workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace kelvo::session {
namespace {

using doc::ArtId;
using doc::Document;
using doc::Point;
using doc::Rect;

class WorkspaceTest : public ::testing::Test {
protected:
    Document document;

    // The style set here stays current, so any later draw without its own style uses it too.
    ArtId rect(double x0, double y0, double x1, double y1, bool fill = true, float strokeWidth = 1) {
        doc::PathStyle style = document.currentStyle();
        style.fillPaint = fill;
        style.strokeWidth = strokeWidth;
        document.setCurrentStyle(style);
        return draw(document, {Shape::rectangle, {x0, y0}, {x1, y1}});
    }
    // Anchors come in the order of the path's segments, so tests can check where a shape starts
    // and which way it runs.
    std::vector<Point> anchors(ArtId id) {
        std::vector<Point> points;
        for (const doc::Segment& segment : document.find(id)->segments.toVector()) points.push_back(segment.anchor);
        return points;
    }
    // ASSERT inside this helper only leaves the helper on failure; the calling test goes on.
    void selectOnly(ArtId id) {
        ArtId context = 0;
        selectNone(document);
        Rect box = document.bounds(id);
        selectInRect(document, {box.left, box.top, box.right, box.bottom}, false, context);
        ASSERT_EQ(selectedObjects(document), std::vector<ArtId>{id});
    }
};

TEST_F(WorkspaceTest, DrawsEachShapeSelectedAsOneStep) {
    // The drag is 40 wide and 30 high; Shift makes it a 40 square, so the top rises from 130 to
    // 140, and the anchors run top-left, top-right, bottom-right, bottom-left.
    ArtId square = draw(document, {Shape::rectangle, {100, 100}, {140, 130}, 0, true});  // Shift: a square
    EXPECT_EQ(anchors(square), (std::vector<Point>{{100, 140}, {140, 140}, {140, 100}, {100, 100}}));
    // From centre (200, 200) with a 30 by 10 drag the box spans 170 to 230 and 190 to 210.
    ArtId centred = draw(document, {Shape::ellipse, {200, 200}, {230, 210}, 0, false, true});  // Alt: from the centre
    EXPECT_EQ(document.bounds(centred), (Rect{170, 210, 230, 190}));
    // The drag end (0, 50) gives radius 50 about the origin, and with no count six sides; the
    // second anchor lies 60 degrees round, at x = 50 × √3 / 2.
    ArtId hexagon = draw(document, {Shape::polygon, {0, 0}, {0, 50}});
    ASSERT_EQ(anchors(hexagon).size(), 6u);
    EXPECT_NEAR(anchors(hexagon)[0].y, 50, 1e-9);  // the first point straight up
    EXPECT_NEAR(anchors(hexagon)[1].x, 50 * std::sqrt(3) / 2, 1e-9);
    // Seven points give 14 anchors, outer and inner in turn; the radius is hypot(30, 40) = 50, so
    // inner points sit at 25.
    ArtId star = draw(document, {Shape::star, {0, 0}, {30, 40}, 7});
    ASSERT_EQ(anchors(star).size(), 14u);
    EXPECT_NEAR(std::hypot(anchors(star)[1].x, anchors(star)[1].y), 25, 1e-9);  // inner points at half the radius
    // The drag to (100, 20) snaps to the horizontal and keeps its length, hypot(100, 20) ≈ 101.98.
    ArtId line = draw(document, {Shape::line, {0, 0}, {100, 20}, 0, true});  // Shift: 45° steps
    EXPECT_EQ(anchors(line), (std::vector<Point>{{0, 0}, {std::hypot(100, 20), 0}}));
    EXPECT_FALSE(document.find(line)->closed);

    EXPECT_EQ(selectedObjects(document), std::vector<ArtId>{line});  // new art is the selection
    // Five shapes drawn, five steps; the refused zero-width draw below adds none.
    EXPECT_EQ(document.undoCount(), 5u);
    EXPECT_THROW(draw(document, {Shape::rectangle, {5, 5}, {5, 40}}), Error);  // no size: refused, no step
    EXPECT_EQ(document.undoCount(), 5u);
}

// With tolerance 1 a stroke 4 wide is hit within 2 + 1 = 3 of its edge at x 200: 202.5 is 2.5 away
// and hits, 204 is 4 away and misses.
TEST_F(WorkspaceTest, HitsWhatIsPainted) {
    ArtId filled = rect(0, 0, 100, 100, true, 2);
    ArtId hollow = rect(200, 0, 300, 100, false, 4);
    ArtId below = rect(400, 0, 500, 100, true);
    ArtId above = rect(450, 50, 550, 150, true);
    struct Case {
        Point at;
        std::vector<ArtId> hits;
    } cases[] = {
        {{50, 50}, {filled}},         // inside a filled shape
        {{250, 50}, {}},              // inside an unfilled one: paper
        {{202.5, 50}, {hollow}},      // on its stroke, half the width and the tolerance away
        {{204, 50}, {}},              // off it
        {{150, 50}, {}},              // between shapes
        {{475, 75}, {above, below}},  // stacked: topmost first
        {{425, 25}, {below}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitsAt(document, c.at, 1), c.hits) << c.at.x << "," << c.at.y;

    // A triangle: inside its box but off the shape is paper.
    ArtId triangle = draw(document, {Shape::polygon, {700, 100}, {700, 150}, 3});
    EXPECT_EQ(hitsAt(document, {700, 110}, 1), std::vector<ArtId>{triangle});
    EXPECT_TRUE(hitsAt(document, {660, 140}, 1).empty());

    // A click is not a step; Alt-click takes the object below the selected one.
    const std::size_t steps = document.undoCount();
    ArtId context = 0;
    // The first click takes the topmost; Alt ({false, true}) goes from the selected object to the
    // one below; a click on paper returns 0 and empties the selection.
    EXPECT_EQ(selectAt(document, {475, 75}, 1, {}, &context), above);
    EXPECT_EQ(selectAt(document, {475, 75}, 1, {false, true}, &context), below);
    EXPECT_EQ(selectAt(document, {250, 50}, 1, {}, &context), 0u);
    EXPECT_TRUE(selectedObjects(document).empty());
    EXPECT_EQ(document.undoCount(), steps);
}

TEST_F(WorkspaceTest, GroupsSelectAsOneAndDoubleClickEnters) {
    ArtId a = rect(0, 0, 10, 10), b = rect(20, 0, 30, 10);
    // The drag covers both rectangles, so the group holds a and b.
    selectInRect(document, {0, 10, 30, 0}, false);
    groupSelection(document);
    ArtId group = selectedObjects(document).at(0);
    EXPECT_EQ(document.find(group)->kind, doc::ArtKind::group);
    ArtId context = 0;
    EXPECT_EQ(selectAt(document, {5, 5}, 0, {}, &context), group);
    // A double click ({false, false, true}) enters the group, selects the member hit, and makes
    // the group the context.
    EXPECT_EQ(selectAt(document, {25, 5}, 0, {false, false, true}, &context), b);
    EXPECT_EQ(context, group);
    EXPECT_EQ(selectAt(document, {5, 5}, 0, {}, &context), a);  // inside the group now
    EXPECT_EQ(selectAt(document, {500, 500}, 0, {}, &context), 0u);
    EXPECT_EQ(context, 0u);  // a click on paper leaves it
    // With the context back at 0 this click takes the group again, so ungroup acts on it and puts
    // a and b back in the layer.
    selectAt(document, {5, 5}, 0, {}, &context);
    ungroupSelection(document);
    EXPECT_EQ(document.find(a)->parent, document.currentLayer());
    EXPECT_EQ(document.find(document.currentLayer())->children.size(), 2u);
}

// Move by (10, -5) gives x 110–210, y 95–195; scaling 2 by 0.5 about (110, 95) gives x 110–310, y
// 95–145; rotating 90° about (110, 95) turns (310, 95) into (110, 295) and (110, 145) into (60,
// 95).
TEST_F(WorkspaceTest, TransformsAreExactAndUndoWhole) {
    ArtId square = rect(100, 100, 200, 200, true, 2);
    selectOnly(square);
    transformSelection(document, doc::Matrix{1, 0, 0, 1, 10, -5}, "Move");
    EXPECT_EQ(document.bounds(square), (Rect{110, 195, 210, 95}));
    transformSelection(document, scaling(2, 0.5, {110, 95}), "Scale");
    EXPECT_EQ(document.bounds(square), (Rect{110, 145, 310, 95}));
    // Stroke width scales by √(2 × 0.5) = 1, so it stays 2.
    EXPECT_FLOAT_EQ(document.pathStyle(square)->strokeWidth, 2);  // sqrt(2 × 0.5)
    transformSelection(document, rotation(90, {110, 95}), "Rotate");
    EXPECT_EQ(document.bounds(square), (Rect{60, 295, 110, 95}));
    EXPECT_EQ(document.undoName(), "Rotate");
    // Three undos take back move, scale and rotate one each, back to the drawn square.
    document.undoCommand();
    document.undoCommand();
    document.undoCommand();
    EXPECT_EQ(document.bounds(square), (Rect{100, 200, 200, 100}));
    selectNone(document);
    // An empty selection cannot be transformed: it throws.
    EXPECT_THROW(transformSelection(document, doc::Matrix{1, 0, 0, 1, 1, 1}, "Move"), Error);
}

// The layer's children are listed bottom to top: forward raises a one place, front puts it on top,
// back puts it at the bottom.
TEST_F(WorkspaceTest, ArrangesAlignsAndFits) {
    ArtId a = rect(0, 0, 10, 10), b = rect(50, 20, 70, 60), c = rect(100, 5, 130, 15);
    auto order = [&] {
        const auto& children = document.find(document.currentLayer())->children;
        return std::vector<ArtId>(children.begin(), children.end());
    };
    selectOnly(a);
    arrangeSelection(document, Order::forward);
    EXPECT_EQ(order(), (std::vector<ArtId>{b, a, c}));
    arrangeSelection(document, Order::front);
    EXPECT_EQ(order(), (std::vector<ArtId>{b, c, a}));
    arrangeSelection(document, Order::back);
    EXPECT_EQ(order(), (std::vector<ArtId>{a, b, c}));

    selectAll(document);
    // Tops all become 60, b's top and the highest of the three; lefts then all become 0, the
    // leftmost.
    alignSelection(document, Edge::top, false);
    for (ArtId id : {a, b, c}) EXPECT_EQ(document.bounds(id).top, 60);
    alignSelection(document, Edge::left, true);
    for (ArtId id : {a, b, c}) EXPECT_EQ(document.bounds(id).left, 0);
    centreSelectionOnPage(document);
    Rect all = *selectionBounds(document);
    // The centre (306, 396) is the middle of a 612 by 792 page.
    EXPECT_DOUBLE_EQ((all.left + all.right) / 2, 306);
    EXPECT_DOUBLE_EQ((all.top + all.bottom) / 2, 396);
    // After aligning the selection is 30 wide (c) and 40 high (b); with margin 18 there is 576 by
    // 756 to fill, and 756/40 = 18.9 is less than 576/30 = 19.2, so the height limits and the
    // width becomes 30 × 756/40 = 567.
    fitSelectionToPage(document, 18);
    all = *selectionBounds(document);
    EXPECT_NEAR(all.top - all.bottom, 792 - 36, 1e-9);  // 30 wide, 40 high: the height limits
    EXPECT_NEAR(all.right - all.left, 30 * 756.0 / 40, 1e-9);
    EXPECT_NEAR((all.top + all.bottom) / 2, 396, 1e-9);
}

TEST_F(WorkspaceTest, DeletesDuplicatesAndPastesAcrossDocuments) {
    ArtId a = rect(0, 0, 10, 10);
    selectOnly(a);
    // The copy is offset by (10, -10), so it spans x 10–20 and y -10–0, and becomes the selection.
    duplicateSelection(document, {10, -10});
    ArtId copy = selectedObjects(document).at(0);
    EXPECT_NE(copy, a);
    EXPECT_EQ(document.bounds(copy), (Rect{10, 0, 20, -10}));
    Clipboard clipboard;
    clipboard.copy(document);
    deleteSelection(document);
    EXPECT_EQ(document.find(copy), nullptr);

    Document other;
    // Pasting at (0, 0) into a new document keeps the copied place and style; one undo takes the
    // whole paste away.
    clipboard.paste(other, {0, 0});  // in place, in another drawing
    ASSERT_EQ(selectedObjects(other).size(), 1u);
    ArtId pasted = selectedObjects(other)[0];
    EXPECT_EQ(other.bounds(pasted), (Rect{10, 0, 20, -10}));
    EXPECT_EQ(*other.pathStyle(pasted), *document.pathStyle(a));
    other.undoCommand();
    EXPECT_TRUE(other.find(other.currentLayer())->children.empty());
}

TEST_F(WorkspaceTest, KeptElementsAndAttributesTravelThroughTheClipboard) {
    // The image is kept as markup with its own bounds 0–10; moved by (5, 5) it must come through
    // the clipboard at 5–15, with its markup unchanged.
    auto image = std::make_shared<doc::Opaque>(doc::Opaque{"<image href=\"a.png\"/>", "image", "", {}, Rect{0, 10, 10, 0}, true});
    ArtId kept = 0, path = rect(20, 0, 30, 10);
    ASSERT_EQ(document.newOpaque(image, doc::Placement::aboveAll, 0, &kept), doc::Status::ok);
    ASSERT_EQ(document.transform(kept, doc::Matrix{1, 0, 0, 1, 5, 5}, 1), doc::Status::ok);
    // A kept attribute on the path must travel with it into the other document.
    ASSERT_EQ(document.setAttributes(path, {{"inkscape:label", "Frame"}}), doc::Status::ok);
    selectAll(document);
    Clipboard clipboard;
    clipboard.copy(document);
    Document other;
    clipboard.paste(other, {0, 0});
    const std::vector<ArtId> pasted = selectedObjects(other);
    ASSERT_EQ(pasted.size(), 2u);
    const doc::Art* copied = other.find(pasted[1]);
    ASSERT_EQ(copied->kind, doc::ArtKind::opaque);
    EXPECT_EQ(copied->extras().opaque->markup, image->markup);
    EXPECT_EQ(other.bounds(pasted[1]), (Rect{5, 15, 15, 5}));
    EXPECT_EQ(other.find(pasted[0])->extras().attributes, (std::vector<doc::KeptAttribute>{{"inkscape:label", "Frame"}}));
}

TEST_F(WorkspaceTest, RestylesTheSelectionInTheColourModel) {
    ArtId a = rect(0, 0, 10, 10), b = rect(20, 0, 30, 10);
    selectAll(document);
    EXPECT_TRUE(selectionStyle(document).fill.has_value());
    StyleChange red;
    // A fill given with three channels is stored in the document's four-channel model as {0, 1, 1,
    // 0}; opacity 0.5 applies to both objects in the same step.
    red.fill = Paint{false, doc::Colour{doc::kThree, {1, 0, 0, 0}, 0}};
    red.opacity = 0.5f;
    restyleSelection(document, red);
    for (ArtId id : {a, b}) {
        EXPECT_EQ(document.pathStyle(id)->fill, (doc::Colour{doc::kFour, {0, 1, 1, 0}, 0}));  // a four-colour document
        EXPECT_FLOAT_EQ(document.find(id)->opacity, 0.5f);
    }
    EXPECT_EQ(document.undoName(), "Style");
    // The undo of the "Style" step gives a back the fill it was drawn with.
    document.undoCommand();
    EXPECT_EQ(document.pathStyle(a)->fill, document.currentStyle().fill);
    selectOnly(b);
    StyleChange none;
    // Only b loses its stroke, so over both the stroke is mixed; styleAt at (25, 5) picks b and
    // reports its stroke as none.
    none.stroke = Paint{true, {}};
    restyleSelection(document, none);
    selectAll(document);
    EXPECT_FALSE(selectionStyle(document).stroke.has_value());  // mixed
    auto taken = styleAt(document, {25, 5}, 0);
    ASSERT_TRUE(taken && taken->stroke);
    EXPECT_TRUE(taken->stroke->none);
}

// The summary the studio keeps of the selection equals a fresh look after every step: those
// that leave its parts alone (recolours) and those that do not, undos and redos included.
TEST_F(WorkspaceTest, SelectionSummaryFollowsEveryChange) {
    std::mt19937 rng(11);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); };
    // Twelve rectangles of 30 by 30 + i, unfilled when i is a multiple of 3 and with stroke widths
    // 1 to 4, so summaries see varied and mixed styles from the start.
    for (int i = 0; i < 12; ++i) rect(i * 40, 0, i * 40 + 30, 30 + i, i % 3 != 0, 1 + i % 4);
    SelectionSummary summary;
    auto style = [&](const SelectionStyle& s) {
        // Fill and stroke are reduced to their first two channels, "none" or "mixed", so two
        // styles compare as equal text.
        auto hex = [](const std::optional<Paint>& p) { return p ? (p->none ? std::string("none") : std::to_string(p->colour.channel[0]) + "," + std::to_string(p->colour.channel[1])) : "mixed"; };
        return hex(s.fill) + " " + hex(s.stroke) + " " + (s.strokeWidth ? std::to_string(*s.strokeWidth) : "mixed") + " " +
               (s.opacity ? std::to_string(*s.opacity) : "mixed");
    };
    for (int step = 0; step < 200; ++step) {
        std::vector<ArtId> all;
        for (ArtId id : document.find(document.currentLayer())->children) all.push_back(id);
        const ArtId any = all[pick(all.size())];
        document.beginCommand();
        switch (pick(9)) {
        case 0: selectAll(document); break;
        case 1: selectNone(document); document.setSelected(any, true); break;
        case 2: document.setSelected(any, !document.find(any)->selected); break;
        case 3: {
            doc::PathStyle s = *document.pathStyle(any);
            s.fill.channel[pick(4)] = static_cast<float>(real(0, 1));
            document.setStyle(any, s);
            break;
        }
        case 4: {
            doc::PathStyle s = *document.pathStyle(any);
            s.strokeWidth = static_cast<float>(real(0, 6));
            document.setStyle(any, s);
            break;
        }
        case 5: document.transform(any, doc::Matrix{1, 0, 0, 1, real(-20, 20), real(-20, 20)}, 1); break;
        case 6: document.setOpacity(any, static_cast<float>(real(0, 1))); break;
        // Deleting only while more than four objects are in the layer keeps the pick above from
        // running out; otherwise the step duplicates.
        case 7: if (all.size() > 4) document.dispose(any); else document.duplicate(any, doc::Placement::aboveAll, 0, nullptr); break;
        case 8: document.duplicate(any, doc::Placement::aboveAll, 0, nullptr); break;
        }
        document.commitCommand("step");
        if (pick(5) == 0) document.undoCommand();
        if (pick(7) == 0) document.redoCommand();
        // The summary sees only the marks from takeChanges, once per step, undos and redos
        // included.
        summary.follow(document.takeChanges());
        if (pick(3) == 0) continue;  // several steps between asks, too
        SCOPED_TRACE(step);
        ASSERT_EQ(summary.selected(document), selectedObjects(document));
        const std::optional<Rect> bounds = selectionBounds(document);
        ASSERT_EQ(summary.bounds(document).has_value(), bounds.has_value());
        if (bounds) {
            // Bounds must match the fresh query exactly, field by field, with no tolerance.
            EXPECT_EQ(summary.bounds(document)->left, bounds->left);
            EXPECT_EQ(summary.bounds(document)->top, bounds->top);
            EXPECT_EQ(summary.bounds(document)->right, bounds->right);
            EXPECT_EQ(summary.bounds(document)->bottom, bounds->bottom);
        }
        EXPECT_EQ(style(summary.style(document)), style(selectionStyle(document)));
    }
}

}  // namespace
}  // namespace kelvo::session
