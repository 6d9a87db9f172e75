// "Tumble": random settings for the teeth, counts and shape options.
#include "filter_numbers.h"
#include "edge_params.h"

namespace {

// The random interpolation values draw a fresh pair (a, then b) for each value.
struct DrawPair {
    float a, b;
};
DrawPair drawPair(EdgeRandomDraw draw) {
    const float a = draw();
    const float b = draw();
    return {a, b};
}

// Writes the shared edge values, then puts both interpolation centres at the document's midpoint;
// for example, an 800 x 600 document gives (400, 300). These are the values that stay when the
// interpolation draw is not chosen.
void writeFixedValues(EdgeFrameParams& p, KvRealPoint documentSize) {
    WriteEdgeCommonValues(p);
    p.interp1CentreX = documentSize.x / 2.0f;
    p.interp1CentreY = documentSize.y / 2.0f;
    p.interp2CentreX = documentSize.x / 2.0f;
    p.interp2CentreY = documentSize.y / 2.0f;
}

// Uses eight pairs, and so sixteen draws, in a fixed order. Reordering the assignments changes
// which draws feed each value.
void drawInterpolation(EdgeFrameParams& p, KvRealPoint documentSize, EdgeRandomDraw draw) {
    const float halfWidth = documentSize.x / 2.0f;
    const float halfHeight = documentSize.y / 2.0f;
    DrawPair d = drawPair(draw);
    p.interp1AnchorPct = 200.0f * d.a - 200.0f * d.b;
    d = drawPair(draw);
    p.interp1HandlePct = 200.0f * d.a - 200.0f * d.b;
    d = drawPair(draw);
    p.interp1CentreX = halfWidth + 20.0f * (d.b - d.a);
    d = drawPair(draw);
    p.interp1CentreY = documentSize.y + 20.0f * (d.a - d.b);  // the full height, unlike the others
    d = drawPair(draw);
    p.interp2AnchorPct = 200.0f * d.a - 200.0f * d.b;
    d = drawPair(draw);
    p.interp2HandlePct = 200.0f * d.a - 200.0f * d.b;
    d = drawPair(draw);
    p.interp2CentreX = halfWidth + 20.0f * (d.b - d.a);
    d = drawPair(draw);
    p.interp2CentreY = halfHeight + 20.0f * (d.b - d.a);
}

}  // namespace

// Every step shares one draw source in a fixed order, so moving, adding or removing a step shifts
// the draws that every later setting receives.
void TumbleEdgeParams(EdgeFrameParams& p, KvRealPoint documentSize, EdgeRandomDraw draw) {
    writeFixedValues(p, documentSize);

    for (float& height : p.teethHeight) height = 300.0f * draw();
    for (float& gap : p.teethGap) gap = 40.0f * draw();
    if (drawAbove(draw, 60.0f)) {
        for (float& slant : p.teethSlant) slant = drawSpread(draw, 40.0f, 40.0f);
    }
    if (drawAbove(draw, 80.0f)) {
        for (float& base : p.teethBase) base = drawSpread(draw, 40.0f, 40.0f);
    }
    // The count is at least 1; for example, a draw of 0.37 gives 7.4, which truncates to 7, giving
    // 8 teeth.
    for (int32_t& teeth : p.teethCount) teeth = 1 + truncToInt(20.0f * draw());
    if (drawAbove(draw, 80.0f)) {
        // The skip and create counts are drawn together or not at all; otherwise both keep the
        // values already in p.
        p.skipCount = truncToInt(5.0f * draw());
        p.createCount = 1 + truncToInt(5.0f * draw());
    }
    if (drawAbove(draw, 80.0f)) p.frameCount = 1 + truncToInt(6.0f * draw());
    if (drawAbove(draw, 90.0f)) p.randomWarp = 1;
    if (drawAbove(draw, 80.0f)) p.slantOption = truncToInt(8.0f * draw());
    if (drawAbove(draw, 95.0f)) p.centreAnchor = 1;
    if (drawAbove(draw, 95.0f)) p.centreDirection = 1;
    if (drawAbove(draw, 90.0f)) drawInterpolation(p, documentSize, draw);
}
