// Envelopes and the fifteen warps.
#include "document/document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::doc {
namespace {

// Builds a 9 by 9 lattice over the unit square in steps of 1/8, edges included, so 81 points;
// every warp test samples the same corners, edge points and interior points.
std::vector<Point> grid() {
    std::vector<Point> points;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) points.push_back(Point{i / 8.0f, j / 8.0f});
    return points;
}

// Runs styles 1 to 15 with both axis values: zero bend and zero distortions must return each
// lattice point within 1e-6, and every mix of bend, h and v drawn from the four values must give a
// finite point.
TEST(Warp, EveryStyleFiniteAndIdentityWhenFlat) {
    const float values[] = {-1, -0.5f, 0.5f, 1};
    for (int style = 1; style <= 15; ++style)
        for (bool axis : {true, false}) {
            SCOPED_TRACE(style);
            for (Point p : grid()) {
                // Warp is built here as style, bend, the two distortions, then the axis flag.
                Point same = warpUnitPoint(Warp{style, 0, 0, 0, axis}, p);
                EXPECT_NEAR(same.x, p.x, 1e-6);
                EXPECT_NEAR(same.y, p.y, 1e-6);
                for (float bend : values)
                    for (float h : values)
                        for (float v : values) {
                            Point q = warpUnitPoint(Warp{style, bend, h, v, axis}, p);
                            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
                            // The bound of 3 around the centre 0.5 lets a warped coordinate range
                            // over (-2.5, 3.5), so strong bends may leave the unit square without
                            // failing.
                            ASSERT_LT(std::fabs(q.x - 0.5f), 3.0f);
                            ASSERT_LT(std::fabs(q.y - 0.5f), 3.0f);
                        }
            }
        }
}

// Covers all 105 pairs of distinct styles at each nonzero bend, with axis true and no distortion.
// Only the largest gap over the grid is compared, so one lattice point moving more than 0.01 apart
// is enough.
TEST(Warp, StylesDifferFromEachOther) {
    for (float bend : {-1.0f, -0.5f, 0.5f, 1.0f})
        for (int a = 1; a <= 15; ++a)
            for (int b = a + 1; b <= 15; ++b) {
                double difference = 0;
                for (Point p : grid()) {
                    Point pa = warpUnitPoint(Warp{a, bend, 0, 0, true}, p);
                    Point pb = warpUnitPoint(Warp{b, bend, 0, 0, true}, p);
                    // The gap is measured in double, so small float differences are not lost
                    // before the 0.01 comparison.
                    difference = std::max(difference, std::hypot(double(pa.x - pb.x), double(pa.y - pb.y)));
                }
                EXPECT_GT(difference, 0.01) << "styles " << a << " and " << b << " bend " << bend;
            }
}

// From style 1 at bend 0.5, changing either distortion alone or flipping the axis alone must move
// the off-centre point (0.9, 0.8).
TEST(Warp, DistortionsAndAxisChangeTheResult) {
    Point p{0.9f, 0.8f};
    Point plain = warpUnitPoint(Warp{1, 0.5f, 0, 0, true}, p);
    EXPECT_NE(warpUnitPoint(Warp{1, 0.5f, 0.5f, 0, true}, p), plain);
    EXPECT_NE(warpUnitPoint(Warp{1, 0.5f, 0, 0.5f, true}, p), plain);
    EXPECT_NE(warpUnitPoint(Warp{1, 0.5f, 0, 0, false}, p), plain);
}

// The fixture stacks an empty path, the 100 by 50 rectangle and another empty path in that order,
// so tests can see where the envelope lands in the stacking order.
struct EnvelopeFixture : ::testing::Test {
    Document doc;
    ArtId source = 0, shape = 0, envelope = 0, below = 0, above = 0;
    void SetUp() override {
        ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &below), Status::ok);
        ASSERT_EQ(doc.newRect(0, 0, 100, 50, false, &source), Status::ok);
        ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &above), Status::ok);
    }
    // Flattens every anchor of every path the envelope shows, in order; envelope must already be
    // set by makeEnvelope.
    std::vector<Point> shownAnchors() {
        std::vector<Point> out;
        for (const auto& p : doc.shownPaths(envelope))
            for (const Segment& s : p.segments) out.push_back(s.anchor);
        return out;
    }
};

// The envelope becomes a new art of envelope kind whose only child is the source. The shape art is
// deleted and its four corners are kept in the envelope's extras.
TEST_F(EnvelopeFixture, SourceBecomesOnlyChildAndShapeIsConsumed) {
    ASSERT_EQ(doc.newRect(200, 0, 260, 30, false, &shape), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(source, shape, &envelope), Status::ok);
    const Art* env = doc.find(envelope);
    EXPECT_EQ(env->kind, ArtKind::envelope);
    EXPECT_EQ(env->children, std::vector<ArtId>{source});
    EXPECT_EQ(doc.find(source)->parent, envelope);
    EXPECT_EQ(doc.find(shape), nullptr);
    EXPECT_EQ(env->extras().envelopeShape.size(), 4u);
    // The envelope takes the source's place between below and above.
    EXPECT_EQ(doc.find(doc.currentLayer())->children, (std::vector<ArtId>{below, envelope, above}));
    // The source's own geometry is untouched; what it shows is mapped onto the shape.
    EXPECT_EQ(doc.find(source)->segments[0].anchor, (Point{0, 50}));
    for (Point p : shownAnchors()) {
        EXPECT_GE(p.x, 200 - 1e-3);
        EXPECT_LE(p.x, 260 + 1e-3);
        EXPECT_GE(p.y, -1e-3);
        EXPECT_LE(p.y, 30 + 1e-3);
    }
    // Rect is left, top, right, bottom with top above bottom, so the 200..260 by 0..30 shape gives
    // top 30 and bottom 0.
    Rect b = doc.bounds(envelope);
    EXPECT_NEAR(b.left, 200, 1e-3);
    EXPECT_NEAR(b.right, 260, 1e-3);
    EXPECT_NEAR(b.top, 30, 1e-3);
    EXPECT_NEAR(b.bottom, 0, 1e-3);
    // The source handle keeps working inside the envelope.
    ArtId copy = 0;
    // Duplicating and editing the source through its own handle still succeed after it is wrapped.
    EXPECT_EQ(doc.duplicate(source, Placement::aboveAll, 0, &copy), Status::ok);
    EXPECT_EQ(doc.setSegments(source, 4, {Segment{}}), Status::ok);
}

TEST_F(EnvelopeFixture, QuadrilateralShapeMapsCornersBilinearly) {
    // A skewed quadrilateral, given counter-clockwise: the map still keeps the source upright.
    ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &shape), Status::ok);
    // Each corner segment has both handles on its anchor, so the shape's sides are straight.
    auto c = [](float x, float y) { return Segment{{x, y}, {x, y}, {x, y}, true}; };
    ASSERT_EQ(doc.setAllSegments(shape, {c(0, 0), c(40, 10), c(50, 60), c(-10, 40)}), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(source, shape, &envelope), Status::ok);
    auto anchors = shownAnchors();
    // The rectangle's corners (0,50), (100,50), (100,0), (0,0) land on the shape's corners.
    auto has = [&](Point want) {
        for (Point p : anchors)
            if (std::hypot(p.x - want.x, p.y - want.y) < 1e-3) return true;
        return false;
    };
    // The pairs traced are top left to (-10, 40), top right to (50, 60), bottom right to (40, 10)
    // and bottom left to (0, 0). So the shape's first corner, (0, 0), is taken as bottom left.
    EXPECT_TRUE(has({-10, 40}));
    EXPECT_TRUE(has({50, 60}));
    EXPECT_TRUE(has({40, 10}));
    EXPECT_TRUE(has({0, 0}));
    EXPECT_EQ(anchors[0], (Point{-10, 40}));  // the top left stays first
}

TEST_F(EnvelopeFixture, OvalShapeMapsTheBoxOntoTheEllipse) {
    ASSERT_EQ(doc.newOval(-20, -10, 20, 10, false, &shape), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(source, shape, &envelope), Status::ok);
    auto anchors = shownAnchors();
    ASSERT_FALSE(anchors.empty());
    // Every point of the source's outline lies on its box's edge, so it lands on the ellipse.
    for (Point p : anchors) EXPECT_NEAR(std::hypot(p.x / 20.0, p.y / 10.0), 1.0, 1e-4);
}

TEST_F(EnvelopeFixture, WarpReplacesTheMappingAndFollowsTheBoundsBox) {
    ASSERT_EQ(doc.newRect(200, 0, 260, 30, false, &shape), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(source, shape, &envelope), Status::ok);
    // Styles 0 and 16 fall outside 1..15 and bend 1.5 is beyond the ±1 used elsewhere, so all
    // three give badParameter. A non-envelope handle gives badHandle instead.
    EXPECT_EQ(doc.setWarp(envelope, Warp{0, 0.5f, 0, 0, true}), Status::badParameter);
    EXPECT_EQ(doc.setWarp(envelope, Warp{16, 0.5f, 0, 0, true}), Status::badParameter);
    EXPECT_EQ(doc.setWarp(envelope, Warp{3, 1.5f, 0, 0, true}), Status::badParameter);
    EXPECT_EQ(doc.setWarp(source, Warp{3, 0.5f, 0, 0, true}), Status::badHandle);
    ASSERT_EQ(doc.setWarp(envelope, Warp{1, 0, 0, 0, true}), Status::ok);
    // A flat warp shows the source where it is.
    auto flat = doc.shownPaths(envelope);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(doc.bounds(envelope), (Rect{0, 50, 100, 0}));
    // The rectangle's four straight sides each cut in four pieces give 16 segments.
    EXPECT_EQ(flat[0].segments.size(), 16u);  // each side in four pieces
    ASSERT_EQ(doc.setWarp(envelope, Warp{1, 1, 0, 0, true}), Status::ok);
    Rect arc = doc.bounds(envelope);
    // A full positive bend on style 1 lifts the top edge above the source's top of 50.
    EXPECT_GT(arc.top, 50);
    for (int style = 1; style <= 15; ++style) {
        // Every style with extreme bend and distortions, with the axis true on even styles, must
        // still show finite anchors.
        ASSERT_EQ(doc.setWarp(envelope, Warp{style, -1, 1, -1, style % 2 == 0}), Status::ok);
        for (Point p : shownAnchors()) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

// A radius-40 circle is wrapped in a unit rectangle, and a flat style 7 replaces the rectangle
// mapping. Its four cubics cut in four give 16 segments whose anchors stay within 0.02 of radius
// 40.
TEST(Envelope, FlatWarpShowsCurvesWhereTheyAre) {
    // Cutting each cubic in four must keep the outline: a circle stays a circle.
    Document doc;
    ArtId circle = 0, shape = 0, envelope = 0;
    ASSERT_EQ(doc.newOval(-40, -40, 40, 40, false, &circle), Status::ok);
    ASSERT_EQ(doc.newRect(0, 0, 1, 1, false, &shape), Status::ok);
    ASSERT_EQ(doc.makeEnvelope(circle, shape, &envelope), Status::ok);
    ASSERT_EQ(doc.setWarp(envelope, Warp{7, 0, 0, 0, true}), Status::ok);
    auto shown = doc.shownPaths(envelope);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].closed);
    // The shown path still refers back to the circle art it came from.
    EXPECT_EQ(shown[0].art, doc.find(circle));
    ASSERT_EQ(shown[0].segments.size(), 16u);
    for (const Segment& s : shown[0].segments) EXPECT_NEAR(std::hypot(s.anchor.x, s.anchor.y), 40, 0.02);
    Rect b = doc.bounds(envelope);
    EXPECT_NEAR(b.left, -40, 1e-3);
    EXPECT_NEAR(b.top, 40, 1e-3);
    EXPECT_NEAR(b.right, 40, 1e-3);
    EXPECT_NEAR(b.bottom, -40, 1e-3);
}

TEST_F(EnvelopeFixture, RefusesImpossibleEnvelopes) {
    // out starts at 9 so the check below shows a refused call writes 0.
    ArtId group = 0, out = 9;
    ASSERT_EQ(doc.newArt(ArtKind::group, Placement::aboveAll, 0, &group), Status::ok);
    ASSERT_EQ(doc.move(above, Placement::insideOnTop, group), Status::ok);
    // above has just been moved into the group, so the shape would be inside its own source.
    EXPECT_EQ(doc.makeEnvelope(group, above, &out), Status::badParameter);  // shape inside the source
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(doc.makeEnvelope(source, source, &out), Status::badParameter);
    // below was created as a path with no segments.
    EXPECT_EQ(doc.makeEnvelope(source, below, &out), Status::badParameter);  // empty shape
    EXPECT_EQ(doc.makeEnvelope(source, group, &out), Status::badHandle);     // not a path
    // The current layer cannot be wrapped as a source.
    EXPECT_EQ(doc.makeEnvelope(doc.currentLayer(), source, &out), Status::badParameter);
}

}  // namespace
}  // namespace kelvo::doc
