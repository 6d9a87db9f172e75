// Tessivo's frames as the host receives them: the plug-in loaded by the loader, its dialog
// worked by a headless user, the result read back from the document.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "edge_host_fixture.h"

namespace kelvo::testing {
namespace {

using Points = std::vector<doc::Point>;

// Compares each coordinate with gtest's float equality (a few units in the last place) and adds
// `where` to any failure, so a failing point says which base or tip it was.
void expectPoint(const doc::Point& actual, float x, float y, const std::string& where) {
    EXPECT_FLOAT_EQ(actual.x, x) << where;
    EXPECT_FLOAT_EQ(actual.y, y) << where;
}

// The first-use frame at (kStartX, kStartY): five teeth of height 100 every 10 points per side.
Points firstUseFrame() {
    // One side of the frame: the unit vector the walk advances along, and the unit vector
    // perpendicular to it that the teeth stick out along.
    struct Side {
        float dx, dy;  // walking direction
        float tx, ty;  // direction the teeth point
    };
    // The sides walk right, down (y falling), left and up. Their teeth point up, right, down and
    // left, so every tooth stands at a right angle to its side.
    const Side sides[] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    Points points;
    // The walk starts at the view centre and carries the corner from side to side. Side 2 starts
    // at (X + 60, Y), side 3 at (X + 60, Y - 60), side 4 at (X, Y - 60), and the walk ends back on
    // the start.
    float x = kStartX, y = kStartY;
    for (const Side& side : sides) {
        // Tooth k sits 10k along the side. Each tooth gives a base point on the side, then a tip
        // 100 out, so 4 sides × 5 teeth × 2 points = 40 points.
        for (int k = 1; k <= 5; ++k) {
            const float t = 10.0f * k;
            points.push_back({x + side.dx * t, y + side.dy * t});
            points.push_back({x + side.dx * t + side.tx * 100, y + side.dy * t + side.ty * 100});
        }
        // The corner moves 60, one gap past the fifth tooth, before the next side begins.
        x += side.dx * 60;
        y += side.dy * 60;
    }
    return points;
}

TEST_F(EdgeHostTest, FirstUseDrawsOneClosedFrameFromTheViewCentre) {
    // With no actions the first-use dialog values drive the frame. This is the frame
    // firstUseFrame() rebuilds.
    ASSERT_EQ(use({}), kResultOk);
    EXPECT_FLOAT_EQ(record().startX, kStartX);
    EXPECT_FLOAT_EQ(record().startY, kStartY);

    // The document must hold exactly the one frame, with no shadow or sketch copy beside it.
    const std::vector<const doc::Art*> all = paths();
    ASSERT_EQ(all.size(), 1u);
    const doc::Art& frame = *all[0];
    EXPECT_TRUE(frame.closed);
    EXPECT_EQ(frame.style, host.document().currentStyle()) << "the frame keeps the paint new paths get";
    const Points points = anchors(frame);
    // 40 = 4 sides × 5 teeth × (base + tip).
    ASSERT_EQ(points.size(), 40u);
    // Side 1: (X + 10, Y), (X + 10, Y + 100), (X + 20, Y) ... (X + 50, Y + 100).
    for (int k = 1; k <= 5; ++k) {
        // Tooth k of side 1 sits at indices 2k - 2 (base) and 2k - 1 (tip). For k = 1 these are
        // points[0] = (X + 10, Y) and points[1] = (X + 10, Y + 100).
        expectPoint(points[2 * k - 2], kStartX + 10 * k, kStartY, "base " + std::to_string(k));
        expectPoint(points[2 * k - 1], kStartX + 10 * k, kStartY + 100, "tip " + std::to_string(k));
    }
    // Side 2 starts at (X + 60, Y): its first base 10 points down, its tip 100 to the right.
    expectPoint(points[10], kStartX + 60, kStartY - 10, "side 2 base");
    // The same 10-point offset as side 1, rotated: side 2 walks down, so its first tip lies 100 to
    // the right of (X + 60, Y - 10).
    expectPoint(points[11], kStartX + 160, kStartY - 10, "side 2 tip");
    // Checks the whole list, including sides 3 and 4, which the spot checks above do not reach.
    EXPECT_EQ(points, firstUseFrame());
    // Every point is smooth, with both direction points on the anchor, so the frame is drawn from
    // straight lines.
    for (const doc::Segment& segment : frame.segments) {
        EXPECT_FALSE(segment.corner);
        EXPECT_EQ(segment.in, segment.anchor);
        EXPECT_EQ(segment.out, segment.anchor);
    }
}

// With "Link edges" on, sides 2 to 4 take side 1's values: a value typed into one of their
// columns (with the link off, since their boxes are disabled while it is on) shows only once
// the link is off.
TEST_F(EdgeHostTest, LinkedSidesIgnoreTheOtherColumns) {
    // A "#N" suffix names the same box in the Nth side's column. The bare name is side 1.
    const std::pair<const char*, double> columns[] = {
        {"Teeth height(p)#2", 250}, {"Teeth gap(p)#3", 30},   {"Teeth slant(p)#4", 15},
        {"Teeth base(p)#2", 40},    {"Number of teeth#3", 9},
    };
    for (const auto& [column, value] : columns) {
        // The link is switched off before typing, because the box is disabled while it is on, and
        // switched back on before running.
        ASSERT_EQ(use({uncheck("Link edges"), set(column, value), check("Link edges")}), kResultOk) << column;
        // Only side 1's values count while linked, so the frame must match the first-use frame
        // exactly.
        EXPECT_EQ(lastAnchors(), firstUseFrame()) << column << " changed a linked frame";
        // The same stored value now shapes its own side, so the frame must differ.
        ASSERT_EQ(use({uncheck("Link edges")}), kResultOk) << column;
        EXPECT_NE(lastAnchors(), firstUseFrame()) << column << " is kept for the unlinked frame";
        // Puts every value back, so the next column's linked frame again equals firstUseFrame().
        ASSERT_EQ(use({preset(" Reset")}), kResultOk);
    }
}

// Side 1 of the newest frame as "b10 t10 ...": base (b) and tip (t) points in order with their
// run length, then "| N" where N is the run length at which side 2 starts.
std::string sideOne(const Points& points) {
    // The result is built for exact string comparison, so each case in the skip/create test reads
    // as the run it expects.
    std::string text;
    std::size_t i = 0;
    // The scan stops at the first point whose y lies on neither the base line (Y) nor the tip line
    // (Y + 100). That is side 2's first base, 10 below Y.
    for (; i < points.size() && (points[i].y == kStartY || points[i].y == kStartY + 100); ++i) {
        text += points[i].y == kStartY ? "b" : "t";
        // The x offset from the start is cut to an int. Every expected offset is a whole multiple
        // of 10.
        text += std::to_string(static_cast<int>(points[i].x - kStartX)) + " ";
    }
    // The marker for the first point off side 1 is omitted if side 1 runs to the end of the list.
    // For the first-use frame the text ends "b50 t50 | 60".
    if (i < points.size()) text += "| " + std::to_string(static_cast<int>(points[i].x - kStartX));
    return text;
}

TEST_F(EdgeHostTest, SkipAndCreateFollowTheApplyPattern) {
    struct Case {
        const char* pattern;
        int skip, create;
        const char* side;
    };
    // Every expected run holds exactly five full base–tip pairs. Skipped steps emit a lone tip ("
    // Teeth apply pattern"), a lone base (" Top") or nothing (" Base-Top"), yet still advance 10.
    // Side 2 then starts 10 past the last pair, e.g. 90 + 10 → 100, 10 → 110 in the second row.
    const Case cases[] = {
        {" Teeth apply pattern", 0, 3, "b10 t10 b20 t20 b30 t30 b40 t40 b50 t50 | 60"},  // skip 0 never skips
        {" Teeth apply pattern", 1, 1, "b10 t10 t20 b30 t30 t40 b50 t50 t60 b70 t70 t80 b90 t90 t100 | 110"},
        {" Teeth apply pattern", 4, 2,
         "b10 t10 b20 t20 t30 t40 t50 t60 b70 t70 b80 t80 t90 t100 t110 t120 b130 t130 | 140"},
        {" Top", 2, 1,
         "b10 t10 b20 b30 b40 t40 b50 b60 b70 t70 b80 b90 b100 t100 b110 b120 b130 t130 | 140"},
        {" Top", 4, 2,
         "b10 t10 b20 t20 b30 b40 b50 b60 b70 t70 b80 t80 b90 b100 b110 b120 b130 t130 | 140"},
        {" Base-Top", 1, 1, "b10 t10 b30 t30 b50 t50 b70 t70 b90 t90 | 110"},
    };
    for (const Case& c : cases) {
        // "102" names the pattern popup; "Skip / create" and "Skip / create#2" are its two counts.
        ASSERT_EQ(use({choose("102", c.pattern), set("Skip / create", c.skip), set("Skip / create#2", c.create)}),
                  kResultOk);
        EXPECT_EQ(sideOne(lastAnchors()), c.side) << c.pattern << " skip " << c.skip << " create " << c.create;
    }
}

// The slant a frame's side s shows: how far its first tip stands off its first base point
// along x (sides 1 and 3) or y (sides 2 and 4).
float slantOfSide(const Points& frame, int side) {
    // Side s's first base is at index 10 × (s - 1), since each side holds 10 points, and its tip
    // follows it.
    const doc::Point base = frame[10 * (side - 1)], tip = frame[10 * (side - 1) + 1];
    // Odd sides walk along x, so the slant shows as an x offset. Even sides walk along y. In the
    // first-use frame every slant is 0.
    return side % 2 == 1 ? tip.x - base.x : tip.y - base.y;
}

TEST_F(EdgeHostTest, SlantOptionsChangeEachSideAndNeverCompoundOverFrames) {
    struct Case {
        const char* option;
        float factor[4];  // 0: either +1 or -1, drawn per side
    };
    const Case cases[] = {
        {" Slant options", {1, 1, 1, 1}}, {" Slant 2", {1, 1, -1, -1}}, {" Slant 3", {1, -1, -1, 1}},
        {" Slant 4", {-1, 1, -1, 1}},     {" Slant 5", {1, -1, 1, -1}}, {" Slant 6", {1, -2, 1, -2}},
        {" Slant 7", {0, 0, 0, 0}},       {" Slant 8", {1, 2, 3, 4}},   {" Slant 9", {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        // A fresh document for each option, so paths() returns only this option's three frames.
        host.setDocument(std::make_unique<doc::Document>());
        // "103" names the slant popup. Three frames let the test see whether a factor is applied
        // again to each later frame.
        ASSERT_EQ(use({set("Teeth slant(p)", 10), set("Number of edges", 3), choose("103", c.option)}), kResultOk);
        const std::vector<const doc::Art*> frames = paths();
        ASSERT_EQ(frames.size(), 3u) << c.option;
        // Every frame must show the same factor. With " Slant 8", side 4 must read 40 in frames 1
        // and 2 too, not grow from frame to frame.
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const Points points = anchors(*frames[f]);
            ASSERT_EQ(points.size(), 40u);
            for (int side = 1; side <= 4; ++side) {
                const float slant = slantOfSide(points, side);
                // A factor of 0 marks a sign drawn at random, so only the size, 10, is checked.
                if (c.factor[side - 1] == 0) {
                    EXPECT_EQ(std::fabs(slant), 10.0f) << c.option << " frame " << f << " side " << side;
                } else {
                    EXPECT_FLOAT_EQ(slant, 10.0f * c.factor[side - 1]) << c.option << " frame " << f << " side " << side;
                }
            }
        }
    }
}

// 600 teeth a side: sides 1 and 2 take 1801 steps each, side 3 stops at the 5000th step after
// 466 teeth, and side 4 gets none. The next frame starts at the last point side 3 computed.
// Centring and the two interpolations on the first-use frame, point by point: anchors and
// direction points move on their own, toward (or away from) the centre they name.
TEST_F(EdgeHostTest, CentringAndInterpolationMoveAnchorsAndDirectionPointsApart) {
    // The first-use frame spans x from X - 100 (side 4's tips) to X + 160 (side 2's tips), and y
    // from Y - 160 (side 3's tips) to Y + 100 (side 1's tips). Its middle is therefore (X + 30, Y
    // - 30).
    const Points frame = firstUseFrame();
    double left = frame[0].x, right = frame[0].x, bottom = frame[0].y, top = frame[0].y;
    for (const doc::Point& p : frame) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    const doc::Point middle{(left + right) / 2, (bottom + top) / 2};
    using Move = std::function<doc::Point(doc::Point)>;
    // The expectation for whatever a row leaves alone: the point stays where the first-use frame
    // put it.
    const Move stay = [](doc::Point p) { return p; };
    // Moves p the fraction t of the way to c. t = 1 lands on c. t = -1 gives 2p - c, so with c =
    // (0, 0) a point is pushed to twice its coordinates.
    auto toward = [](doc::Point c, float t) { return Move([=](doc::Point p) { return doc::Point{p.x + t * (c.x - p.x), p.y + t * (c.y - p.y)}; }); };
    // The actions to run and the expected mappings from each first-use point to its new anchor and
    // to its new direction points.
    struct Row {
        const char* name;
        std::vector<Action> actions;
        Move anchor, direction;
    };
    // Interpolate1's rows expect anchors pulled toward the view-centre start. At 50, the tip (X +
    // 10, Y + 100) becomes (X + 5, Y + 50).
    const doc::Point start{kStartX, kStartY};
    const Row rows[] = {
        {"Interpolate1 anchors halfway", {set("Interpolate1", 50)}, toward(start, 0.5f), stay},
        {"Interpolate1 anchors onto the centre", {set("Interpolate1", 100)}, toward(start, 1), stay},
        {"Interpolate2 direction points pushed away from (0, 0)",
         {set("Interpolate2#2", -100), set("Interpolate2#3", 0), set("Interpolate2#4", 0)}, stay,
         toward({0, 0}, -1)},
        {"Center anchor", {check("Center anchor")}, [&](doc::Point) { return middle; }, stay},
        {"Center direction", {check("Center direction")}, stay, [&](doc::Point) { return middle; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.setDocument(std::make_unique<doc::Document>());
        // Reset first, so no row inherits the values an earlier row set.
        std::vector<Action> script = {preset(" Reset")};
        script.insert(script.end(), row.actions.begin(), row.actions.end());
        ASSERT_EQ(use(script), kResultOk);
        const std::vector<const doc::Art*> all = paths();
        ASSERT_EQ(all.size(), 1u);
        const std::vector<doc::Segment> segments = all[0]->segments.toVector();
        ASSERT_EQ(segments.size(), frame.size());
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // The direction points start on their anchor in the first-use frame, so both mappings
            // begin from the same first-use point.
            const doc::Point anchor = row.anchor(frame[i]), direction = row.direction(frame[i]);
            EXPECT_NEAR(segments[i].anchor.x, anchor.x, 1e-3) << i;
            EXPECT_NEAR(segments[i].anchor.y, anchor.y, 1e-3) << i;
            // The in and out direction points must each land on the expected direction spot.
            for (const doc::Point& q : {segments[i].in, segments[i].out}) {
                EXPECT_NEAR(q.x, direction.x, 1e-3) << i;
                EXPECT_NEAR(q.y, direction.y, 1e-3) << i;
            }
        }
    }
}

// Radial distortion moves every anchor straight out from the frame's centre by up to 50
// points, and carries its direction points along.
TEST_F(EdgeHostTest, RadialDistortionPushesAnchorsOutAlongTheirRay) {
    const Points frame = firstUseFrame();
    double left = frame[0].x, right = frame[0].x, bottom = frame[0].y, top = frame[0].y;
    for (const doc::Point& p : frame) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    // The centre is (X + 30, Y - 30), the middle of the first-use frame's bounds.
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    // Reset first, so only the radial distortion differs from the first-use frame.
    ASSERT_EQ(use({preset(" Reset"), check("Radial distort [R]")}), kResultOk);
    const std::vector<const doc::Art*> all = paths();
    ASSERT_EQ(all.size(), 1u);
    const std::vector<doc::Segment> segments = all[0]->segments.toVector();
    ASSERT_EQ(segments.size(), frame.size());
    double moved = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const doc::Point a = segments[i].anchor;
        const double before = std::hypot(frame[i].x - cx, frame[i].y - cy);
        const double after = std::hypot(a.x - cx, a.y - cy);
        // No anchor may move toward the centre, beyond a 1e-3 tolerance.
        EXPECT_GE(after - before, -1e-3) << i;
        // The outward move stays under 50 for every anchor.
        EXPECT_LT(after - before, 50 + 1e-3) << i;
        // The angle about the centre is unchanged, so each anchor stays on its own ray from the
        // centre.
        EXPECT_NEAR(std::atan2(a.y - cy, a.x - cx), std::atan2(frame[i].y - cy, frame[i].x - cx), 1e-4) << i;
        EXPECT_EQ(segments[i].in, a) << "the direction points keep their offsets (0) from the anchor";
        EXPECT_EQ(segments[i].out, a);
        moved += after - before;
    }
    // A random draw may leave single anchors almost in place, so only the mean move is held above
    // 10.
    EXPECT_GT(moved / frame.size(), 10) << "draws in [0, 1) move anchors 25 points on average";
}

TEST_F(EdgeHostTest, StepLimitCutsLargeFramesShortAndTheNextFrameGoesOnFromThere) {
    // 600 teeth on each side would need far more points than the step limit allows. Two frames
    // show that the limit applies per frame.
    ASSERT_EQ(use({set("Number of teeth", 600), set("Number of edges", 2)}), kResultOk);
    const std::vector<const doc::Art*> frames = paths();
    ASSERT_EQ(frames.size(), 2u);
    const Points first = anchors(*frames[0]), second = anchors(*frames[1]);
    // 1200 points each on sides 1 and 2 (600 teeth × base and tip), then 932 points, or 466 teeth,
    // on side 3. Side 4 gets none.
    ASSERT_EQ(first.size(), 1200u + 1200u + 932u);
    EXPECT_EQ(second.size(), first.size()) << "every frame has its own 5000 steps";
    // Side 1's 600th tooth sits at 10 × 600 = 6000.
    expectPoint(first[1199], kStartX + 6000, kStartY + 100, "last tip of side 1");
    // Side 1 turns 10 past its last tooth, at X + 6010. Side 2's first base is 10 down from there.
    expectPoint(first[1200], kStartX + 6010, kStartY - 10, "first base of side 2");
    // Side 3 starts at (X + 6010, Y - 6010). Its 466th base is 4660 further left, at X + 1350, and
    // its tip is 100 below, at Y - 6110.
    expectPoint(first.back(), kStartX + 1350, kStartY - 6110, "last tip of side 3");
    // The second frame starts on that last tip, (X + 1350, Y - 6110), so its first base lies 10 to
    // the right of it.
    expectPoint(second.front(), kStartX + 1360, kStartY - 6110, "first base of the second frame");
}

TEST_F(EdgeHostTest, ZeroGapKeepsEachSideOnOneSpotAndStillEndsIt) {
    // A gap of 0 keeps every base on the start, and the corner advance is 0 as well.
    ASSERT_EQ(use({set("Teeth gap(p)", 0), set("Number of edges", 2)}), kResultOk);
    const std::vector<const doc::Art*> frames = paths();
    ASSERT_EQ(frames.size(), 2u);
    for (const doc::Art* frame : frames) {
        const Points points = anchors(*frame);
        // The side still ends after its five teeth, even though the walk never moves.
        ASSERT_EQ(points.size(), 40u) << "five teeth on each side";
        // Gathers the distinct spots the frame touches, so repeated points count once.
        const std::set<std::pair<float, float>> spots = [&] {
            std::set<std::pair<float, float>> found;
            for (const doc::Point& p : points) found.insert({p.x, p.y});
            return found;
        }();
        // One shared base spot and the four tip spots, 100 out in each tooth direction. Both
        // frames must give the same set, so the second frame is back on (kStartX, kStartY).
        const std::set<std::pair<float, float>> expected = {{kStartX, kStartY},
                                                            {kStartX, kStartY + 100},
                                                            {kStartX + 100, kStartY},
                                                            {kStartX, kStartY - 100},
                                                            {kStartX - 100, kStartY}};
        EXPECT_EQ(spots, expected);
    }
}

// Unlinked, a side 1 gap of 20 ends each frame 60 points right of where it began.
TEST_F(EdgeHostTest, SeveralFramesAreChainedEndToStart) {
    // Unlinked, only side 1 gets gap 20 and the other sides keep 10. Side 1 moves 6 × 20 = 120
    // right and side 3 moves 60 back, so each frame ends 60 right of its start. Sides 2 and 4
    // cancel in y.
    ASSERT_EQ(use({uncheck("Link edges"), set("Teeth gap(p)", 20), set("Number of edges", 4)}), kResultOk);
    const std::vector<const doc::Art*> frames = paths();
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Points points = anchors(*frames[f]);
        ASSERT_EQ(points.size(), 40u);
        // Frame f starts at X + 60f, and its first base is one gap of 20 further on.
        expectPoint(points.front(), kStartX + 60.0f * f + 20, kStartY, "frame " + std::to_string(f));
    }
}

// ---- Paint: drop shadow and sketch copies.

doc::Colour four(float c, float m, float y, float k) { return doc::Colour{doc::kFour, {c, m, y, k}, 0}; }

void expectShiftedBy(const doc::Art& copy, const doc::Art& frame, float dx, float dy, const std::string& what) {
    // The copy must have the same number of segments before its points can be paired one by one.
    ASSERT_EQ(copy.segments.size(), frame.segments.size()) << what;
    for (std::size_t i = 0; i < copy.segments.size(); ++i) {
        const doc::Segment &a = copy.segments[i], &b = frame.segments[i];
        // Checks the anchor and both direction points, so a copy whose handles did not move would
        // fail.
        for (auto [p, q] : {std::pair{a.anchor, b.anchor}, std::pair{a.in, b.in}, std::pair{a.out, b.out}}) {
            EXPECT_NEAR(p.x - q.x, dx, 1e-3) << what << " segment " << i;
            EXPECT_NEAR(p.y - q.y, dy, 1e-3) << what << " segment " << i;
        }
    }
}

TEST_F(EdgeHostTest, ShadowAndSketchOptions) {
    doc::PathStyle style = host.document().currentStyle();
    // A fill unlike the default, so shadow and copy colours can be told apart from the frame's
    // own.
    style.fill = four(0.4f, 0.6f, 0.8f, 1.0f);
    ASSERT_EQ(host.document().setCurrentStyle(style), doc::Status::ok);

    using Paths = std::vector<const doc::Art*>;
    struct Case {
        const char* name;
        std::vector<Action> script;
        std::size_t pathCount;
        std::function<void(const Paths&)> check;
    };
    // With a shadow the frame is the upper of the two paths; sketch copies lie above it.
    const Case cases[] = {
        {"drop shadow below the frame, black, offset (20, -20)",
         {check("Drop shadow")},
         2,
         [&](const Paths& p) {
             // paths() lists the shadow first, as p[0]. It sits 20 right of and 20 below the
             // frame, p[1].
             expectShiftedBy(*p[0], *p[1], 20, -20, "shadow");
             // Per the case name, four(1, 1, 1, 1) is black.
             EXPECT_EQ(p[0]->style.fill, four(1, 1, 1, 1));
             EXPECT_EQ(p[0]->style.stroke, p[1]->style.stroke);
             // The shadow takes its own fill, but the frame keeps the style set above.
             EXPECT_EQ(p[1]->style, style) << "the frame keeps its paint";
         }},
        {"half fill shadow",
         {check("Drop shadow"), check("Half fill shadow")},
         2,
         [&](const Paths& p) { EXPECT_EQ(p[0]->style.fill, four(0.2f, 0.3f, 0.4f, 0.5f)); }},
        {"shadow direction, opacity and scaling",
         {check("Drop shadow"), check("Shadow direction (R)"), check("Shadow opacity (R)"), check("Shadow scaling (R)")},
         2,
         [&](const Paths& p) {
             // Bounds are read from the document by id, after any scaling has been applied.
             const doc::Rect shadow = host.document().bounds(p[0]->id), frame = host.document().bounds(p[1]->id);
             // With a random direction the bottoms may still differ by up to 20, the shadow
             // offset.
             EXPECT_LE(std::fabs(shadow.bottom - frame.bottom), 20.0f);
             EXPECT_LE(shadow.top - shadow.bottom, frame.top - frame.bottom) << "squashed toward its bottom";
             // The scaling changes only the height, so the widths agree to 1e-3.
             EXPECT_NEAR(shadow.right - shadow.left, frame.right - frame.left, 1e-3) << "never wider";
             EXPECT_LT(p[0]->opacity, 1.0f);
         }},
        {"three sketch copies, rigidly shifted, black, unfilled, width from the weight",
         {set("Sketch repeats", 3), set("Sketch weight (/10p)", 20), uncheck("Sketch weight (R)"),
          uncheck("Sketch shift (R)")},
         4,
         [&](const Paths& p) {
             // Set once any copy turns out to be shifted. A run where all three random-looking
             // shifts were zero would fail.
             bool anyMoved = false;
             for (std::size_t i = 1; i < p.size(); ++i) {
                 // Each copy's shift is read from its first anchor, and the check below then
                 // demands the same shift for every point.
                 const doc::Segment &moved = p[i]->segments[0], &from = p[0]->segments[0];
                 const float dx = moved.anchor.x - from.anchor.x, dy = moved.anchor.y - from.anchor.y;
                 // Each axis of the shift stays within the shift value of 5.
                 EXPECT_LE(std::fabs(dx), 5.0f);
                 EXPECT_LE(std::fabs(dy), 5.0f);
                 anyMoved = anyMoved || dx != 0 || dy != 0;
                 expectShiftedBy(*p[i], *p[0], dx, dy, "copy " + std::to_string(i));
                 EXPECT_FALSE(p[i]->style.fillPaint);
                 EXPECT_TRUE(p[i]->style.strokePaint);
                 EXPECT_EQ(p[i]->style.stroke, four(1, 1, 1, 1));
                 // "Sketch weight (/10p)" is in tenths of a point, so 20 gives a 2.0-point stroke.
                 EXPECT_FLOAT_EQ(p[i]->style.strokeWidth, 2.0f);
             }
             EXPECT_TRUE(anyMoved) << "the first-use shift is 5 points";
         }},
        {"same colour as the frame",
         {set("Sketch repeats", 2), choose("104", "Use same color as original path")},
         3,
         [&](const Paths& p) {
             // Every copy takes the frame's stroke colour.
             for (std::size_t i = 1; i < p.size(); ++i) EXPECT_EQ(p[i]->style.stroke, style.stroke);
         }},
        {"reduced",
         {set("Sketch repeats", 2), choose("104", "Reduced")},
         3,
         [&](const Paths& p) {
             // "Reduced" gives every copy the stroke four(0, 0, 0, 0.8).
             for (std::size_t i = 1; i < p.size(); ++i) EXPECT_EQ(p[i]->style.stroke, four(0, 0, 0, 0.8f));
         }},
        {"random colour keeps four-colour black",
         {set("Sketch repeats", 2), choose("104", "Use random color")},
         3,
         [&](const Paths& p) {
             for (std::size_t i = 1; i < p.size(); ++i) {
                 // The fourth channel stays at 1 while the others vary.
                 EXPECT_EQ(p[i]->style.stroke.channel[3], 1.0f);
                 // A random stroke must differ from the frame's.
                 EXPECT_NE(p[i]->style.stroke, style.stroke);
             }
         }},
        {"shift colour with no shift is black",
         {set("Sketch repeats", 2), set("Sketch shift (p)", 0), choose("104", "Use shift (otherwise black)")},
         3,
         [&](const Paths& p) {
             for (std::size_t i = 1; i < p.size(); ++i) {
                 // With a shift of 0, the shift colour falls back to black.
                 EXPECT_EQ(p[i]->style.stroke, four(1, 1, 1, 1));
                 // With no shift, each copy's segments equal the frame's exactly.
                 EXPECT_EQ(p[i]->segments, p[0]->segments) << "no shift puts the copy on the frame";
             }
         }},
        {"reducing opacity: 0.8 of the frame's for every copy",
         {set("Sketch repeats", 3), choose("104", "Reducing opacity")},
         4,
         [&](const Paths& p) {
             for (std::size_t i = 1; i < p.size(); ++i) {
                 // Every copy gets 0.8, not 0.8 raised to its number in the stack.
                 EXPECT_FLOAT_EQ(p[i]->opacity, 0.8f);
                 EXPECT_EQ(p[i]->style.stroke, style.stroke);
             }
         }},
        {"white with random opacity",
         {set("Sketch repeats", 2), choose("104", "Use white + random opacity")},
         3,
         [&](const Paths& p) {
             for (std::size_t i = 1; i < p.size(); ++i) {
                 // Per the case name, all-zero channels are white. The opacity must drop below 1.
                 EXPECT_EQ(p[i]->style.stroke, four(0, 0, 0, 0));
                 EXPECT_LT(p[i]->opacity, 1.0f);
             }
         }},
    };
    // Cancelling draws nothing but leaves the first-use values in the record, to restore before
    // each case.
    ASSERT_EQ(dialog({cancel()}), kResultCancelled);
    const EdgeFrameParams firstUse = record();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document starts with its own style, so the fill set above is set again on the line
        // below.
        host.setDocument(std::make_unique<doc::Document>());
        ASSERT_EQ(host.document().setCurrentStyle(style), doc::Status::ok);
        // Restores the first-use values, so no checked box carries over from an earlier case.
        record() = firstUse;
        ASSERT_EQ(use(c.script), kResultOk);
        const Paths all = paths();
        // The count is asserted first, so the check can index p[0] through p[count - 1].
        ASSERT_EQ(all.size(), c.pathCount);
        c.check(all);
    }
}

// ---- Guards against values no box would accept.

// Negative skip and create counts from the pick buttons are taken as 0 and 1: the pattern never
// skips, and every side still ends after its teeth.
TEST_F(EdgeHostTest, NegativeSkipAndCreateFromPickButtonsStillEndEverySide) {
    // The same guard is checked under all three patterns.
    for (const char* pattern : {" Teeth apply pattern", " Top", " Base-Top"}) {
        host.setDocument(std::make_unique<doc::Document>());
        // "155" and "156" are the pick buttons beside the two skip/create counts.
        ASSERT_EQ(use({choose("102", pattern), pick("155", -45), pick("156", -45)}), kResultOk) << pattern;
        // The record still holds the negative values the pick buttons wrote. Only the drawing
        // treats them as 0 and 1.
        EXPECT_EQ(record().skipCount, -2) << "the record keeps what the pick wrote";
        EXPECT_EQ(record().createCount, -2);
        // Skip 0 and create 1 give the first-use frame, and every side still ends.
        EXPECT_EQ(lastAnchors(), firstUseFrame()) << pattern;
    }
}

// A frame without points ("Create [R]" dropping them all, or a teeth count below 1) goes
// through every later step: those that need its bounds leave it alone.
TEST_F(EdgeHostTest, EmptyFramesGoThroughEveryLaterStep) {
    // Steps that move, copy or measure a frame. The 100 edges give many random draws in each run.
    const std::vector<Action> laterSteps = {
        check("Radial distort [R]"), check("Center anchor"),      check("Center direction"),
        check("Warp [R]"),           check("Drop shadow"),        check("Shadow scaling (R)"),
        set("Interpolate1", 50),     set("Sketch repeats", 1),    set("Number of edges", 100),
    };
    struct Case {
        const char* name;
        std::vector<Action> script;
    };
    // "154" is the pick button for the teeth count.
    const Case cases[] = {
        {"Create [R] with one tooth a side", {pick("154", 15), check("Create [R]")}},
        {"teeth count below 1", {pick("154", -25)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.setDocument(std::make_unique<doc::Document>());
        // The case's actions go first, so the later steps act on the already empty frames.
        std::vector<Action> script = c.script;
        script.insert(script.end(), laterSteps.begin(), laterSteps.end());
        // Only the dialog and its preview run here. The filter itself runs on the next line.
        ASSERT_EQ(dialog(script), kResultOk);
        EXPECT_EQ(record().previewDrawn, 1) << "the preview succeeded";
        // Runs the filter on the record the dialog left.
        ASSERT_EQ(loader.go(filter()), kResultOk);
        // Eight points a frame, each left out at even odds: more runs until one frame lost all.
        auto emptyPaths = [&] {
            const std::vector<const doc::Art*> all = paths();
            return std::count_if(all.begin(), all.end(), [](const doc::Art* p) { return p->segments.empty(); });
        };
        // Each extra run adds its frames to the same document, stopping as soon as one empty frame
        // has appeared, with at most 20 extra runs.
        for (int run = 0; run < 20 && emptyPaths() == 0; ++run) ASSERT_EQ(loader.go(filter()), kResultOk);
        EXPECT_GT(emptyPaths(), 0);
    }
}

// Values that reach the record as the host hands it back, whatever wrote them. Points that
// are not finite are left out; changes that would make a point non-finite leave it where it is.
TEST_F(EdgeHostTest, NonFiniteValuesNeverReachTheDocument) {
    // A normal run first, so every case starts from valid first-use values.
    ASSERT_EQ(use({}), kResultOk);
    const EdgeFrameParams firstUse = record();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // A captureless lambda that writes one bad value into the record.
        void (*write)(EdgeFrameParams&);
        // The expected segment count of the first path, the frame itself.
        std::size_t segments;
    };
    // An infinite height leaves only the 20 bases. A NaN gap or an infinite start spoils every
    // point, so the frame keeps 0.
    const Case cases[] = {
        {"infinite height: the tips are left out", [](EdgeFrameParams& p) { p.teethHeight[0] = inf; }, 20},
        {"NaN gap: every point is left out", [](EdgeFrameParams& p) { p.teethGap[0] = nan; }, 0},
        {"infinite start", [](EdgeFrameParams& p) { p.startX = -inf; }, 0},
        {"infinite interpolation keeps the points", [](EdgeFrameParams& p) { p.interp1AnchorPct = inf; }, 40},
        {"NaN interpolation amount after a radial distortion",
         [](EdgeFrameParams& p) {
             // The radial distortion runs before the NaN interpolation, so both steps act on the
             // same points.
             p.randomRadial = 1;
             p.interp2HandlePct = nan;
         },
         40},
        {"infinite sketch shift and weight",
         [](EdgeFrameParams& p) {
             p.sketchRepeats = 2;
             p.sketchShift = inf;
             p.sketchWeight = inf;
             p.sketchColour = 7;
         },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.setDocument(std::make_unique<doc::Document>());
        // Restores the first-use values before each case, so only the one bad value differs.
        record() = firstUse;
        c.write(record());
        // Running through the loader skips the dialog, so the record reaches the filter exactly as
        // written.
        ASSERT_EQ(loader.go(filter()), kResultOk);
        const std::vector<const doc::Art*> all = paths();
        // A path remains even when every point was left out.
        ASSERT_FALSE(all.empty());
        // The frame is the first path. Any sketch copies follow it.
        EXPECT_EQ(all.front()->segments.size(), c.segments);
        for (std::size_t i = 1; i < all.size(); ++i) {
            EXPECT_FALSE(all[i]->style.fillPaint) << "a sketch copy is still unfilled";
            EXPECT_TRUE(all[i]->style.strokePaint) << "and stroked";
        }
        for (const doc::Art* path : all) {
            // Covers the infinite sketch weight: the stroke width must stay finite.
            EXPECT_TRUE(std::isfinite(path->style.strokeWidth));
            for (const doc::Segment& s : path->segments)
                for (const doc::Point& p : {s.anchor, s.in, s.out})
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
}

// The swatch rule counts positions from 0 and can name one past the end, or position 2 of a
// shorter list: the frame's fill (and its fill flag) then stays as it was.
TEST_F(EdgeHostTest, RandomSwatchOutsideTheListLeavesTheFillAlone) {
    // The full default list; each case keeps only its first `count` entries.
    const std::vector<doc::Swatch> defaults = host.document().swatches();
    doc::PathStyle style = host.document().currentStyle();
    // A fill flag that is off, plus a distinctive fill, so an untouched frame can be recognised.
    style.fillPaint = false;
    style.fill = four(0.1f, 0.2f, 0.3f, 0.4f);
    // 0 and 2 leave no usable position. 3 leaves only position 2. The full list leaves positions 2
    // and up.
    for (std::size_t count : {std::size_t{0}, std::size_t{2}, std::size_t{3}, defaults.size()}) {
        SCOPED_TRACE("swatches: " + std::to_string(count));
        host.setDocument(std::make_unique<doc::Document>());
        ASSERT_EQ(host.document().setCurrentStyle(style), doc::Status::ok);
        ASSERT_EQ(host.document().setSwatches({defaults.begin(), defaults.begin() + static_cast<long>(count)}),
                  doc::Status::ok);
        // 40 frames give enough random draws to see both a swatch fill and an untouched fill.
        ASSERT_EQ(use({check("Swatch [R]"), set("Number of edges", 40)}), kResultOk);

        int unchanged = 0, fromSwatch = 0;
        for (const doc::Art* frame : paths()) {
            // An unfilled frame got no swatch, so its fill must be exactly the one set above.
            if (!frame->style.fillPaint) {
                EXPECT_EQ(frame->style.fill, style.fill);
                ++unchanged;
                continue;
            }
            ++fromSwatch;
            // Only positions from 2 up to count - 1 may supply a frame's fill.
            const bool listed = std::any_of(defaults.begin() + 2, defaults.begin() + static_cast<long>(count),
                                            [&](const doc::Swatch& s) { return s.colour == frame->style.fill; });
            EXPECT_TRUE(listed) << "positions 0 and 1 are never used";
        }
        EXPECT_EQ(unchanged + fromSwatch, 40);
        // With fewer than three swatches no position is valid, so every frame must stay unfilled.
        if (count < 3) {
            EXPECT_EQ(fromSwatch, 0);
        } else {
            // With three or more swatches, 40 draws are expected to include both a listed position
            // and the one past the end.
            EXPECT_GT(fromSwatch, 0);
            EXPECT_GT(unchanged, 0) << "position " << count << ", one past the end";
        }
    }
}

}  // namespace
}  // namespace kelvo::testing
