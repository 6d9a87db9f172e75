// The default document, placement, layers, paint and handle rules.
#include "document/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace kelvo::doc {
namespace {

// Creates an empty path at the given placement and records a non-fatal failure if it is refused.
// It returns whatever id newArt wrote.
ArtId newPath(Document& doc, Placement placement = Placement::aboveAll, ArtId reference = 0) {
    ArtId id = 0;
    EXPECT_EQ(doc.newArt(ArtKind::path, placement, reference, &id), Status::ok);
    return id;
}

// Returns a copy of the children list, so the result survives later edits. It dereferences find
// without a null check, so the id must still be live.
std::vector<ArtId> childrenOf(const Document& doc, ArtId id) { return doc.find(id)->children; }

// A new document is expected to have a 612 by 792 page and colour model 2. It has a single current
// layer named "Layer 1", and a current style with both paints on, an all-zero four-channel fill, a
// stroke with only the fourth channel at 1, and width 1.
TEST(DefaultDocument, PageModelLayerAndCurrentStyle) {
    Document doc;
    EXPECT_EQ(doc.width(), 612);
    EXPECT_EQ(doc.height(), 792);
    EXPECT_EQ(doc.colourModel(), 2);
    ASSERT_EQ(doc.layers().size(), 1u);
    EXPECT_EQ(doc.currentLayer(), doc.layers()[0]);
    EXPECT_EQ(doc.find(doc.layers()[0])->name, "Layer 1");
    EXPECT_EQ(doc.find(doc.layers()[0])->kind, ArtKind::layer);
    const PathStyle& s = doc.currentStyle();
    EXPECT_TRUE(s.fillPaint);
    EXPECT_TRUE(s.strokePaint);
    EXPECT_EQ(s.fill, (Colour{kFour, {0, 0, 0, 0}, 0}));
    EXPECT_EQ(s.stroke, (Colour{kFour, {0, 0, 0, 1}, 0}));
    EXPECT_EQ(s.strokeWidth, 1);
}

// Sixteen swatches are expected: "[None]" of kind kNone first, then the fifteen listed rows in
// order, each a four-channel colour with exactly the listed channel values.
TEST(DefaultDocument, Swatches) {
    struct Row {
        const char* name;
        std::array<float, 4> cmyk;
    };
    const Row rows[] = {{"[Registration]", {1, 1, 1, 1}}, {"White", {0, 0, 0, 0}},     {"Black", {0, 0, 0, 1}},
                        {"Red", {0, 1, 1, 0}},            {"Yellow", {0, 0, 1, 0}},    {"Green", {1, 0, 1, 0}},
                        {"Cyan", {1, 0, 0, 0}},           {"Blue", {1, 1, 0, 0}},      {"Magenta", {0, 1, 0, 0}},
                        {"Orange", {0, 0.5f, 1, 0}},      {"Violet", {0.5f, 1, 0, 0}}, {"Teal", {1, 0, 0.5f, 0.2f}},
                        {"Brown", {0, 0.6f, 1, 0.4f}},    {"Gray 50 %", {0, 0, 0, 0.5f}},
                        {"Gray 25 %", {0, 0, 0, 0.25f}}};
    Document doc;
    const auto& sw = doc.swatches();
    ASSERT_EQ(sw.size(), 16u);
    EXPECT_EQ(sw[0].name, "[None]");
    EXPECT_EQ(sw[0].colour.kind, kNone);
    // The offset i + 1 skips the "[None]" entry at index 0.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(sw[i + 1].name, rows[i].name);
        EXPECT_EQ(sw[i + 1].colour, (Colour{kFour, rows[i].cmyk, 0}));
    }
}

// There are six graphic styles, applied by index. Each row gives the paint flags, colours and
// width its style leaves on the compound's child, and the opacity left on the compound itself.
TEST(DefaultDocument, GraphicStylesApplyPaintWidthAndOpacity) {
    const Colour black{kFour, {0, 0, 0, 1}, 0}, red{kFour, {0, 1, 1, 0}, 0}, blue{kFour, {1, 1, 0, 0}, 0};
    const Colour yellow{kFour, {0, 0, 1, 0}, 0}, green{kFour, {1, 0, 1, 0}, 0};
    struct Row {
        const char* name;
        bool fill;
        std::optional<Colour> fillColour;
        bool stroke;
        std::optional<Colour> strokeColour;
        std::optional<float> width;
        float opacity;
    };
    // An empty optional means the row leaves that value unchecked, because its paint is off or the
    // width is not part of the style.
    const Row rows[] = {
        {"Default", true, Colour{kFour, {0, 0, 0, 0}, 0}, true, black, 1.0f, 1},
        {"Black outline", false, {}, true, black, 1.0f, 1},
        {"Red fill", true, red, false, {}, {}, 1},
        {"Blue outline", false, {}, true, blue, 2.0f, 1},
        {"Yellow on black", true, yellow, true, black, 0.5f, 1},
        {"Green half", true, green, false, {}, {}, 0.5f},
    };
    Document doc;
    ASSERT_EQ(doc.graphicStyles().size(), std::size(rows));
    // A compound path: the paint lands on its children, the opacity on the object itself.
    ArtId compound = 0;
    ASSERT_EQ(doc.newArt(ArtKind::compound, Placement::aboveAll, 0, &compound), Status::ok);
    ArtId child = newPath(doc, Placement::insideOnTop, compound);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(doc.graphicStyles()[i].name, r.name);
        // Opacity is set to 0.25 before every apply. A row expecting 1 therefore shows the style
        // overwrote the opacity, rather than keeping it from the previous row.
        ASSERT_EQ(doc.setOpacity(compound, 0.25f), Status::ok);
        ASSERT_EQ(doc.applyGraphicStyle(compound, static_cast<int>(i)), Status::ok);
        const PathStyle& s = doc.find(child)->style;
        EXPECT_EQ(s.fillPaint, r.fill);
        EXPECT_EQ(s.strokePaint, r.stroke);
        if (r.fillColour) {
            EXPECT_EQ(s.fill, *r.fillColour);
        }
        if (r.strokeColour) {
            EXPECT_EQ(s.stroke, *r.strokeColour);
        }
        if (r.width) {
            EXPECT_EQ(s.strokeWidth, *r.width);
        }
        EXPECT_EQ(doc.find(compound)->opacity, r.opacity);
    }
    // Indices outside 0 … 5 are refused, whether negative or one past the end.
    EXPECT_EQ(doc.applyGraphicStyle(compound, -1), Status::badParameter);
    EXPECT_EQ(doc.applyGraphicStyle(compound, 6), Status::badParameter);
}

TEST(Placement, Codes) {
    // Layer holds a, g(group with x), b, bottom first; each row places a new path.
    struct Row {
        const char* name;
        Placement placement;
        char reference;  // 'a', 'b', 'g', 'x' or 0
        char parent;     // '0' the layer, or 'g'
        std::size_t index;
    };
    // For example, below b lands at index 2, between g and b. Below the inner x lands in the group
    // at index 0, so the parent follows the reference rather than the current layer. aboveAll
    // ignores the reference x and lands at index 3, the top of a, g, b.
    const Row rows[] = {
        {"above all ignores the reference", Placement::aboveAll, 'x', '0', 3},
        {"below all", Placement::belowAll, 'b', '0', 0},
        {"below", Placement::below, 'b', '0', 2},
        {"above", Placement::above, 'a', '0', 1},
        {"below an inner object", Placement::below, 'x', 'g', 0},
        {"inside on top", Placement::insideOnTop, 'g', 'g', 1},
        {"inside on bottom", Placement::insideOnBottom, 'g', 'g', 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Document doc;
        std::map<char, ArtId> ids;
        ids['a'] = newPath(doc);
        ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &ids['g']), Status::ok);
        ids['x'] = newPath(doc, Placement::insideOnTop, ids['g']);
        ids['b'] = newPath(doc);
        // A zero reference in the table is passed as id 0, meaning no reference.
        ArtId made = newPath(doc, r.placement, r.reference ? ids[r.reference] : 0);
        ArtId parent = r.parent == '0' ? doc.currentLayer() : ids['g'];
        EXPECT_EQ(doc.find(made)->parent, parent);
        auto list = childrenOf(doc, parent);
        ASSERT_LT(r.index, list.size());
        EXPECT_EQ(list[r.index], made);
    }
}

// Placing a copy below a frame that sits inside an envelope puts the copy below the envelope in
// the layer. It does not go inside the envelope next to the frame.
TEST(Placement, BesideAnEnvelopedObjectMeansBesideItsEnvelope) {
    // A drop shadow duplicates a warped frame below the frame itself.
    Document doc;
    ArtId frame = newPath(doc), shape = 0, envelope = 0, shadow = 0;
    ASSERT_EQ(doc.newRect(0, 0, 10, 10, false, &shape), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(frame, shape, &envelope), Status::ok);
    ASSERT_EQ(doc.duplicate(frame, Placement::below, frame, &shadow), Status::ok);
    // After makeEnvelope, the layer holds only the shadow and the envelope, with the frame as the
    // envelope's single child.
    EXPECT_EQ(childrenOf(doc, doc.currentLayer()), (std::vector<ArtId>{shadow, envelope}));
    EXPECT_EQ(doc.find(envelope)->children, std::vector<ArtId>{frame});
}

TEST(Placement, RefusesWhatTheTreeCannotHold) {
    Document doc;
    ArtId path = newPath(doc);
    // out starts at 1 so the check below can show that a refused newArt writes 0 to it.
    ArtId compound = 0, inner = 0, out = 1;
    ASSERT_EQ(doc.newArt(ArtKind::compound, Placement::aboveAll, 0, &compound), Status::ok);
    inner = newPath(doc, Placement::insideOnTop, compound);
    // A compound refuses a group as a child. Placing the group above the compound's inner path
    // would also put it inside the compound, so that is refused too.
    EXPECT_EQ(doc.newArt(ArtKind::group, Placement::insideOnTop, compound, &out), Status::badParameter);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(doc.newArt(ArtKind::group, Placement::above, inner, &out), Status::badParameter);
    // A plain path cannot be a parent.
    EXPECT_EQ(doc.newArt(ArtKind::path, Placement::insideOnTop, path, &out), Status::badParameter);
    // An unknown reference id gives badHandle, which is a different status from badParameter.
    EXPECT_EQ(doc.newArt(ArtKind::path, Placement::below, 9999, &out), Status::badHandle);
    // newArt refuses the layer kind, so layers are made with insertLayer, as in the Layers test.
    EXPECT_EQ(doc.newArt(ArtKind::layer, Placement::aboveAll, 0, &out), Status::badParameter);
    // Placement code 9 is refused with badParameter.
    EXPECT_EQ(doc.newArt(ArtKind::path, static_cast<Placement>(9), 0, &out), Status::badParameter);
    // A container cannot move into itself or below its own child.
    ArtId group = 0;
    ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group), Status::ok);
    ArtId child = newPath(doc, Placement::insideOnTop, group);
    // A group cannot be placed inside itself or beside its own child, since either would make it
    // its own ancestor.
    EXPECT_EQ(doc.move(group, Placement::insideOnTop, group), Status::badParameter);
    EXPECT_EQ(doc.move(group, Placement::below, child), Status::badParameter);
    EXPECT_EQ(doc.move(path, Placement::insideOnTop, group), Status::ok);
    EXPECT_EQ(childrenOf(doc, group), (std::vector<ArtId>{child, path}));
    // Moving within the same list counts the list without the object.
    EXPECT_EQ(doc.move(child, Placement::above, path), Status::ok);
    EXPECT_EQ(childrenOf(doc, group), (std::vector<ArtId>{path, child}));
}

// Builds a chain of kMaxDepth nested groups, then checks that newArt, move, duplicate and
// makeEnvelope each refuse to reach one level deeper.
TEST(Placement, NestingIsCappedForEveryWayIn) {
    Document doc;
    ArtId deepest = 0, parent = 0;
    for (std::size_t i = 0; i < kMaxDepth; ++i) {
        // On the first pass the group lands in the current layer, which children.front() below
        // relies on. Each later pass nests a group inside the previous one.
        ASSERT_EQ(doc.newArt(ArtKind::group, Placement::insideOnTop, parent, &deepest), Status::ok);
        parent = deepest;
    }
    ArtId out = 0, top = 0, shape = 0;
    EXPECT_EQ(doc.newArt(ArtKind::path, Placement::insideOnTop, deepest, &out), Status::badParameter);
    ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &top), Status::ok);
    // Even an empty group cannot move inside the deepest group.
    EXPECT_EQ(doc.move(top, Placement::insideOnTop, deepest), Status::badParameter);
    ArtId outer = doc.find(doc.currentLayer())->children.front();
    // Copying the whole chain into top would stack it one level below top, past the cap.
    EXPECT_EQ(doc.duplicate(outer, Placement::insideOnTop, top, &out), Status::badParameter);
    ASSERT_EQ(doc.newRect(0, 0, 1, 1, false, &shape), Status::ok);
    // Wrapping the chain's outer group in an envelope adds a level above it and is refused.
    EXPECT_EQ(doc.makeEnvelope(outer, shape, &out), Status::badParameter);
    // Placing beside the deepest keeps its depth, so this move is allowed.
    EXPECT_EQ(doc.move(top, Placement::below, deepest), Status::ok);  // level with the deepest
}

TEST(Layers, InsertPlacementTitlesAndCurrent) {
    Document doc;
    LayerId first = doc.layers()[0];
    LayerId top = 0, bottom = 0, middle = 0;
    ASSERT_EQ(doc.insertLayer(0, Placement::aboveAll, &top), Status::ok);
    // Titles follow creation order, not position. The three new layers are named "Layer 2", "Layer
    // 3" and "Layer 4" in the order they were inserted, wherever they land.
    ASSERT_EQ(doc.insertLayer(first, Placement::below, &bottom), Status::ok);
    ASSERT_EQ(doc.insertLayer(first, Placement::above, &middle), Status::ok);
    EXPECT_EQ(doc.layers(), (std::vector<LayerId>{bottom, first, middle, top}));
    EXPECT_EQ(doc.find(top)->name, "Layer 2");
    EXPECT_EQ(doc.find(bottom)->name, "Layer 3");
    EXPECT_EQ(doc.find(middle)->name, "Layer 4");
    // The last inserted layer becomes current, so the next new path lands in middle.
    EXPECT_EQ(doc.currentLayer(), middle);
    ArtId path = newPath(doc);
    EXPECT_EQ(doc.find(path)->parent, middle);
    EXPECT_EQ(doc.layerOf(path), middle);
    // out starts nonzero to show that a refused insert writes 0.
    LayerId out = 1;
    // Layers do not nest, so insideOnTop is refused with badParameter.
    EXPECT_EQ(doc.insertLayer(first, Placement::insideOnTop, &out), Status::badParameter);
    EXPECT_EQ(out, 0u);
    // A path id is not a layer, so the layer calls report badHandle.
    EXPECT_EQ(doc.insertLayer(path, Placement::above, &out), Status::badHandle);
    EXPECT_EQ(doc.setCurrentLayer(path), Status::badHandle);
    // Disposing the current layer hands over to the one below it (the bottom one: above it).
    ASSERT_EQ(doc.dispose(middle), Status::ok);
    EXPECT_EQ(doc.find(path), nullptr);
    EXPECT_EQ(doc.currentLayer(), first);
    ASSERT_EQ(doc.setCurrentLayer(bottom), Status::ok);
    // bottom has no layer below it, so the current layer passes to first, the one above.
    ASSERT_EQ(doc.dispose(bottom), Status::ok);
    EXPECT_EQ(doc.currentLayer(), first);
    EXPECT_EQ(doc.layers(), (std::vector<LayerId>{first, top}));
}

// With the current layer locked, and then with it hidden, every creating call is expected to
// return locked, write 0 to out and leave the dump unchanged.
TEST(Layers, LockedOrHiddenCurrentLayerRefusesNewArt) {
    for (bool hide : {false, true}) {
        Document doc;
        ArtId existing = newPath(doc);
        LayerId layer = doc.currentLayer();
        ASSERT_EQ(hide ? doc.setLayerHidden(layer, true) : doc.setLayerLocked(layer, true), Status::ok);
        std::string before = doc.debugDump();
        // out starts at 7 to show it is reset even when the call is refused.
        ArtId out = 7;
        EXPECT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &out), Status::locked);
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(doc.newRect(0, 0, 10, 10, false, &out), Status::locked);
        EXPECT_EQ(doc.newOval(0, 0, 10, 10, false, &out), Status::locked);
        // With reference 0, duplicate also targets the current layer, so it is refused in the same
        // way.
        EXPECT_EQ(doc.duplicate(existing, Placement::aboveAll, 0, &out), Status::locked);
        EXPECT_EQ(doc.debugDump(), before);
    }
}

TEST(Handles, DisposedRemovedAndUnknownIdsResolveToNull) {
    Document doc;
    // Id 0 never resolves to an object.
    EXPECT_EQ(doc.find(0), nullptr);
    EXPECT_EQ(doc.find(12345), nullptr);
    ArtId group = 0;
    ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group), Status::ok);
    ArtId child = newPath(doc, Placement::insideOnTop, group);
    ASSERT_EQ(doc.dispose(group), Status::ok);
    EXPECT_EQ(doc.find(group), nullptr);
    // Disposing a group also makes its children unreachable.
    EXPECT_EQ(doc.find(child), nullptr);
    EXPECT_EQ(doc.setOpacity(child, 0.5f), Status::badHandle);
    // A second dispose of the same id is refused as a bad handle rather than ignored.
    EXPECT_EQ(doc.dispose(group), Status::badHandle);
    // Ids are never reused.
    ArtId next = newPath(doc);
    EXPECT_GT(next, child);
    // The last layer stays.
    EXPECT_EQ(doc.dispose(doc.layers()[0]), Status::badParameter);
    // Wrong kinds.
    EXPECT_EQ(doc.setClosed(doc.layers()[0], true), Status::badHandle);
    // The layer id exists but is not a path, so the path calls give badHandle.
    EXPECT_EQ(doc.setSegments(doc.layers()[0], 0, {}), Status::badHandle);
}

TEST(Paths, SetSegmentsReplacesAndAppends) {
    Document doc;
    ArtId p = newPath(doc);
    auto seg = [](float x) { return Segment{{x, 0}, {x, 0}, {x, 0}, false}; };
    ASSERT_EQ(doc.setSegments(p, 0, {seg(1), seg(2)}), Status::ok);
    // With two segments, start index 2 appends, giving 1, 2, 3.
    ASSERT_EQ(doc.setSegments(p, 2, {seg(3)}), Status::ok);   // index == count appends
    // Start 1 overwrites 2 and 3 with 5 and 6, then appends 7, leaving four segments.
    ASSERT_EQ(doc.setSegments(p, 1, {seg(5), seg(6), seg(7)}), Status::ok);  // replaces, then grows
    std::vector<Segment> want = {seg(1), seg(5), seg(6), seg(7)};
    EXPECT_EQ(doc.find(p)->segments, want);
    // Start 5 on four segments would leave a gap, so it is refused and the list is left as it was.
    EXPECT_EQ(doc.setSegments(p, 5, {seg(1)}), Status::badParameter);
    EXPECT_EQ(doc.find(p)->segments, want);
    // kMaxSegments + 1 segments are refused with tooManyPoints, while exactly kMaxSegments are
    // accepted.
    EXPECT_EQ(doc.setAllSegments(p, std::vector<Segment>(kMaxSegments + 1)), Status::tooManyPoints);
    ASSERT_EQ(doc.setAllSegments(p, std::vector<Segment>(kMaxSegments)), Status::ok);
    // Appending even one segment to a full path is refused, and the count stays at the cap.
    EXPECT_EQ(doc.setSegments(p, kMaxSegments, {seg(1)}), Status::tooManyPoints);
    EXPECT_EQ(doc.find(p)->segments.size(), kMaxSegments);
}

TEST(Paint, StyleOnCompoundReachesEveryChildAndChannelsAreLimited) {
    Document doc;
    ArtId compound = 0;
    ASSERT_EQ(doc.newArt(ArtKind::compound, Placement::aboveAll, 0, &compound), Status::ok);
    ArtId a = newPath(doc, Placement::insideOnTop, compound);
    ArtId b = newPath(doc, Placement::insideOnTop, compound);
    PathStyle s;
    // The channels 0.2, 1.5 and −0.5 are expected to be stored as 0.2, 1 and 0.
    s.fill = Colour{kThree, {0.2f, 1.5f, -0.5f, 0}, 0};
    s.strokeWidth = 3;
    ASSERT_EQ(doc.setStyle(compound, s), Status::ok);
    for (ArtId id : {a, b}) {
        EXPECT_EQ(doc.find(id)->style.fill, (Colour{kThree, {0.2f, 1, 0, 0}, 0}));
        EXPECT_EQ(doc.find(id)->style.strokeWidth, 3);
    }
    // pathStyle on the compound points at its first child's style, not a copy.
    EXPECT_EQ(doc.pathStyle(compound), &doc.find(a)->style);
    // A negative width, an unknown colour kind of 42, and a gradient naming paint server 0 before
    // any server exists are each refused in turn.
    s.strokeWidth = -1;
    EXPECT_EQ(doc.setStyle(a, s), Status::badParameter);
    s.strokeWidth = 1;
    s.fill.kind = 42;
    EXPECT_EQ(doc.setStyle(a, s), Status::badParameter);
    s.fill = Colour{kGradient, {}, 0};  // no paint server 0 yet
    EXPECT_EQ(doc.setStyle(a, s), Status::badParameter);
    // addPaintServer returns the new server's index, 0 for the first. After that, the same
    // gradient fill is accepted.
    EXPECT_EQ(doc.addPaintServer(PaintServer{"g", "<linearGradient/>", Colour{kThree, {1, 0, 0, 0}, 0}}), 0);
    EXPECT_EQ(doc.setStyle(a, s), Status::ok);
    // Blend mode 16 and an opacity above 1 are both refused.
    EXPECT_EQ(doc.setBlendMode(a, 16), Status::badParameter);
    EXPECT_EQ(doc.setOpacity(a, 1.5f), Status::badParameter);
}

// Every mutating call with a non-finite number is refused and leaves the document as it was.
TEST(Handles, NonFiniteNumbersAreRefusedWithoutChange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each of NaN, +∞ and −∞ is fed to every call on a fresh document.
    for (float bad : {nan, inf, -inf}) {
        Document doc;
        ArtId p = 0, env = 0, rect = 0;
        ASSERT_EQ(doc.newRect(0, 0, 10, 10, false, &p), Status::ok);
        ASSERT_EQ(doc.newRect(0, 0, 20, 20, false, &rect), Status::ok);
        ASSERT_EQ(doc.makeEnvelope(p, rect, &env), Status::ok);
        // The command stays open, so any recorded edit would grow the journal. journalSize of 0 at
        // the end shows nothing was recorded.
        doc.beginCommand();
        const std::string before = doc.debugDump();
        Segment s{{bad, 0}, {0, 0}, {0, 0}, false};
        PathStyle style;
        style.stroke.channel[2] = bad;
        PathStyle wide;
        wide.strokeWidth = bad;
        Matrix m;
        m.tx = bad;
        ArtId out = 0;
        // The first kept element carries the bad value in its placement matrix, and the second
        // carries it in one edge of its bounds.
        auto placedAt = std::make_shared<Opaque>(Opaque{"<text/>", "text", "", m, {}, false});
        auto boundedBy = std::make_shared<Opaque>(Opaque{"<text/>", "text", "", {}, Rect{0, bad, 1, 0}, true});
        // Every call runs while this array is built, in order, before any check, so each refusal
        // must leave nothing behind for the next call. The 1e38 scale is finite, but applied to
        // the 10-unit rectangle it exceeds the float range.
        const std::pair<const char*, Status> calls[] = {
            {"setSegments", doc.setSegments(p, 0, {s})},
            {"setAllSegments", doc.setAllSegments(p, {s})},
            {"channel", doc.setStyle(p, style)},
            {"width", doc.setStyle(p, wide)},
            {"opacity", doc.setOpacity(p, bad)},
            {"matrix", doc.transform(p, m, 1)},
            {"line scale", doc.transform(p, Matrix{}, bad)},
            {"overflowing result", doc.transform(p, Matrix{1e38, 0, 0, 1e38, 0, 0}, 1)},
            {"rectangle", doc.newRect(0, bad, 1, 1, false, &out)},
            {"oval", doc.newOval(bad, 0, 1, 1, false, &out)},
            {"warp", doc.setWarp(env, Warp{3, bad, 0, 0, true})},
            {"current style", doc.setCurrentStyle(style)},
            {"page", doc.setPage(bad, 10)},
            {"kept element's user space", doc.newOpaque(placedAt, Placement::aboveAll, 0, &out)},
            {"kept element's bounds", doc.newOpaque(boundedBy, Placement::aboveAll, 0, &out)},
        };
        for (const auto& [name, status] : calls) {
            SCOPED_TRACE(name);
            EXPECT_EQ(status, Status::badParameter);
        }
        EXPECT_EQ(doc.debugDump(), before);
        EXPECT_EQ(doc.journalSize(), 0u);
    }
}

// An opaque object moves, copies and goes like other art, and is nothing else.
TEST(Opaque, RefusesToBeWhatItIsNot) {
    Document doc;
    ArtId kept = 0, rect = 0, out = 0;
    // A null pointer and a default-constructed Opaque are both refused.
    EXPECT_EQ(doc.newOpaque(nullptr, Placement::aboveAll, 0, &out), Status::badParameter);
    EXPECT_EQ(doc.newOpaque(std::make_shared<Opaque>(), Placement::aboveAll, 0, &out), Status::badParameter);
    auto image = std::make_shared<Opaque>(Opaque{"<image/>", "image", "", {}, Rect{0, 10, 10, 0}, true});
    ASSERT_EQ(doc.newOpaque(image, Placement::aboveAll, 0, &kept), Status::ok);
    ASSERT_EQ(doc.newRect(20, 20, 30, 30, false, &rect), Status::ok);
    const std::string before = doc.debugDump();
    int symbol = 0;
    // An opaque object cannot become a symbol or envelope content, and it refuses attributes with
    // badHandle.
    EXPECT_EQ(doc.newSymbolFromArt(kept, &symbol), Status::badParameter);
    EXPECT_EQ(doc.makeEnvelope(kept, rect, &out), Status::badParameter);
    EXPECT_EQ(doc.setAttributes(kept, {{"data-x", "1"}}), Status::badHandle);
    // A scale this large is refused and the object is left as it was.
    EXPECT_EQ(doc.transform(kept, Matrix{1e300, 0, 0, 1e300, 0, 0}, 1), Status::badParameter);
    // setStyle succeeds and changes nothing, which the unchanged dump below confirms.
    EXPECT_EQ(doc.setStyle(kept, PathStyle{}), Status::ok) << "it holds no paths to paint";
    EXPECT_EQ(doc.debugDump(), before);
    // Rotated a quarter turn about the origin, its bounds are the box of its turned corners.
    ASSERT_EQ(doc.transform(kept, Matrix{0, 1, -1, 0, 0, 0}, 1), Status::ok);
    EXPECT_EQ(doc.bounds(kept), (Rect{-10, 10, 0, 0}));
}

}  // namespace
}  // namespace kelvo::doc
