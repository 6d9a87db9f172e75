// The geometry of a grid run, free of host calls.
#include "grid_layout.h"

#include <cmath>

#include "grid_numbers.h"

namespace {

// Converts direction d of the record into working values. Non-finite reals become 0. Percent
// colour channels become fractions, so 50 gives 0.5. The first three channels also become
// fractions of 255 for three-colour paint. The width value, kept in tenths, becomes points, so 25
// gives 2.5.
void copyDirection(const GridParams& p, int d, GridDirectionValues& v) {
    v.count = p.lineCount[d];
    v.thickness = finiteOrZero(p.thickness[d]);
    v.alternate = finiteOrZero(p.altThickness[d]);
    v.skip = p.skipCount[d];
    v.create = p.createCount[d];
    v.shift = finiteOrZero(p.shift[d]);
    v.skew = finiteOrZero(p.skew[d]);
    // A skew of exactly 0 is stored as 0.001 instead.
    if (v.skew == 0.0f) v.skew = 0.001f;
    v.curve = finiteOrZero(p.curve[d]);
    GridPaintValues& paint = v.paint;
    paint.fillMode = p.fillMode[d];
    paint.strokeMode = p.strokeMode[d];
    paint.widthMode = p.widthMode[d];
    for (int c = 0; c < kGridChannelCount; ++c) {
        paint.fill[c] = finiteOrZero(p.fillChannel[c][d]) / 100.0f;
        paint.stroke[c] = finiteOrZero(p.strokeChannel[c][d]) / 100.0f;
    }
    for (int c = 0; c < 3; ++c) {
        paint.fillLevels[c] = finiteOrZero(p.fillChannel[c][d]) / 255.0f;
        paint.strokeLevels[c] = finiteOrZero(p.strokeChannel[c][d]) / 255.0f;
    }
    paint.width = finiteOrZero(p.widthValue[d]) / 10.0f;
    v.randomOpacity = p.randomOpacity[d] != 0;
}

// trunc(r × (value + 1)), in floats so that no count overflows.
int32_t drawCount(int32_t value, GridRandomDraw draw) {
    // A value of 8 with a draw of 0.5 gives trunc(4.5) = 4. Since a draw is below 1, the result
    // lies in 0 to value.
    return truncToInt(draw() * (static_cast<float>(value) + 1.0f));
}

// "Settings [R]": sizes scaled by a draw each, counts redrawn below their values.
void randomizeSettings(GridWorkingValues& v, GridRandomDraw draw) {
    // The draws come in a fixed order: each size for up and then across, before the next size,
    // then the three counts the same way. A given sequence of draws therefore always yields the
    // same settings.
    for (GridDirectionValues& d : v) d.alternate *= draw();
    for (GridDirectionValues& d : v) d.thickness *= draw();
    for (GridDirectionValues& d : v) d.curve *= draw();
    for (GridDirectionValues& d : v) d.count = drawCount(d.count, draw);
    for (GridDirectionValues& d : v) d.skip = drawCount(d.skip, draw);
    for (GridDirectionValues& d : v) d.create = drawCount(d.create, draw);
    for (GridDirectionValues& d : v) {
        // Floors after the redraw: a count drawn as 0 becomes 3, and a create drawn as 0 becomes
        // 1.
        if (d.count < 3) d.count = 3;
        if (d.create < 1) d.create = 1;
    }
}

}  // namespace

void makeGridWorkingValues(const GridParams& record, GridRandomDraw draw, GridWorkingValues& values) {
    for (int d = 0; d < kGridDirectionCount; ++d) copyDirection(record, d, values[d]);
    // Randomizing comes before Link. With both on, across receives up's randomized values, and the
    // draws made for across are overwritten.
    if (record.randomSettings == 1) randomizeSettings(values, draw);
    if (record.link == 1) values[kGridAcross] = values[kGridUp];
    for (GridDirectionValues& d : values) {
        // A single position cannot be spaced, and a negative skip would never let the walk end.
        d.count = clampCount(d.count, kGridMinLines, kGridMaxLines);
        d.skip = clampCount(d.skip, 0, kGridMaxSkip);
        d.create = clampCount(d.create, kGridMinCreate, kGridMaxCreate);
        // Positions with the alternate get thickness + alternate. If that sum falls below 0.01,
        // the alternate is set to -thickness so those positions get exactly zero. Thickness 4 with
        // alternate -5 gives alternate -4.
        if (d.thickness + d.alternate < 0.01f) d.alternate = -d.thickness;
    }
}

GridArea gridAreaOf(const KvRealRect& bounds) {
    // y grows upward here: the area starts at bounds.bottom, and its height is top - bottom.
    // Bounds with bottom 10 and top 60 give height 50.
    return {bounds.left, bounds.bottom, bounds.right - bounds.left, bounds.top - bounds.bottom};
}

// Marks which positions get an element: runs of `create` created positions alternate with runs of
// `skip` empty ones. If the last position falls in a gap, the walk is extended until a created
// position ends it, so the result can be longer than count. Count 4, skip 1, create 1 gives true,
// false, true, false, true. With skip 0 every position is created.
std::vector<bool> walkGridPositions(int32_t count, int32_t skip, int32_t create) {
    std::vector<bool> created;
    int32_t positions = count;
    int32_t createLeft = create;
    int32_t skipLeft = 0;
    for (int32_t i = 0; i < positions; ++i) {
        if (skipLeft == 0) {
            created.push_back(true);
            if (--createLeft == 0) skipLeft = skip;
        } else {
            created.push_back(false);
            if (--skipLeft == 0) createLeft = create;
            if (i == positions - 1) ++positions;  // the last position must hold an element
        }
    }
    return created;
}

float gridSpacing(float length, const GridDirectionValues& values, int32_t count, bool lines) {
    // The alternate sits on odd positions, so it matters at the end only when the last index,
    // count - 1, is odd, that is when count is even. Lines take half of it, boxes all of it.
    // Length 100, thickness 4, alternate 2, count 8: boxes take 6 and get 94 / 7 ≈ 13.43; lines
    // take 5 and get 95 / 7 ≈ 13.57.
    const float lastAlternate = count % 2 == 0 ? values.alternate : 0.0f;
    const float taken = values.thickness + (lines ? lastAlternate / 2.0f : lastAlternate);
    return (length - taken) / static_cast<float>(count - 1);
}

float gridPosition(float spacing, int32_t index, int32_t count, float shift, bool jitter, bool ratio,
                   GridRandomDraw draw) {
    // The first and last positions stay put so the grid keeps its full extent; only inner
    // positions move. With ratio, the offset grows with the index. Spacing 10, index 3, shift 2
    // gives 30 + 6 = 36 with ratio, and 32 without.
    float position = spacing * static_cast<float>(index);
    if (index == 0 || index == count - 1 || shift == 0.0f) return position;
    const float i = static_cast<float>(index);
    if (!jitter) return position + (ratio ? i * shift : shift);
    // Jitter takes two draws per inner position, the sign first and then the fraction. The number
    // of draws used therefore depends on how many inner positions there are.
    const float sign = signFromDraw(draw());
    const float fraction = draw();
    return position + (ratio ? fraction * i * sign * shift : fraction * shift * sign);
}

GridEdges gridElementEdges(const GridArea& area, int d, float position, float thickness) {
    // Up elements are horizontal bands across the full width, placed `position` above the bottom.
    // Across elements are vertical bands over the full height, placed `position` right of the left
    // edge. In both, thickness extends the band upward or rightward.
    if (d == kGridUp) {
        const float lower = area.bottom + position;
        return {lower, area.left, lower + thickness, area.left + area.width};
    }
    const float left = area.left + position;
    return {area.bottom, left, area.bottom + area.height, left + thickness};
}

GridLineAnchors gridLineAnchors(const GridArea& area, int d, float position, float crossThickness) {
    // Both ends of the line are moved back by half the crossing direction's thickness, along the
    // line's own axis.
    const float half = crossThickness / 2.0f;
    if (d == kGridUp) {
        const float y = area.bottom + position;
        return {{area.left - half, y}, {area.left + area.width - half, y}};
    }
    const float x = area.left + position;
    return {{x, area.bottom - half}, {x, area.bottom + area.height - half}};
}

KvRealPoint gridSkewFactors(const GridArea& area, KvRealPoint anchor, float skewX, float skewY) {
    KvRealPoint factors{1.0f, 1.0f};
    // Each factor is the anchor's fractional place across the area times the skew percent. An
    // anchor at 50 in a width of 200 with skew 100 gives 0.25. A zero-size side leaves its factor
    // at 1.
    if (area.width != 0.0f) factors.x = (anchor.x - area.left) / area.width * skewX / 100.0f;
    if (area.height != 0.0f) factors.y = (anchor.y - area.bottom) / area.height * skewY / 100.0f;
    return factors;
}

void curveGridSegment(KvPathSegment& segment, int j, int d, float amount) {
    // Up elements: segments 0 and 2 pull their in points back and out points forward, 1 and 3
    // the other way round; across elements mirror that.
    const bool forward = (j % 2 == 0) == (d == kGridUp);
    const float move = forward ? amount : -amount;
    segment.in.x -= move;
    segment.in.y -= move;
    segment.out.x += move;
    segment.out.y += move;
}

bool isFiniteGridSegment(const KvPathSegment& segment) {
    // A segment passes only if the anchor and both handles have finite x and y.
    for (const KvRealPoint& p : {segment.anchor, segment.in, segment.out}) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return true;
}
