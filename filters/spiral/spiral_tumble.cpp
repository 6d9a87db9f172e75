// "Tumble": random settings for the spiral's shape, gaps, star points, arm pattern, colours and
// weights.
#include "spiral_numbers.h"
#include "spiral_params.h"

namespace {

}  // namespace

// Every draw below is taken in a fixed order, and each gate uses one draw even when it fails, so
// one sequence of draws always gives the same record.
void TumbleSpiralParams(SpiralParams& p, SpiralRandomDraw draw) {
    // Settings that a gate leaves alone keep these common values; previewDrawn is cleared here
    // too.
    WriteSpiralCommonValues(p);

    // pointsPerArm may come out 0 to 2 and spiralCount 1, below the dialog's ranges.
    p.pointsPerArm = truncToInt(draw() * 14.0f);
    p.spiralCount = 1 + truncToInt(draw() * 40.0f);
    // A gate passes when 100 times the draw exceeds the percent: a draw of 0.75 passes this 70
    // gate, and a second draw of 0.5 then gives spiralType 2.
    if (drawAbove(draw, 70.0f)) p.spiralType = truncToInt(draw() * 4.0f);
    p.armDecay = drawSpread(draw, 20.0f, 20.0f);
    p.gap = draw() * 60.0f;
    if (drawAbove(draw, 80.0f)) p.gapMode = truncToInt(draw() * 6.0f);
    if (drawAbove(draw, 80.0f)) p.gapValue = drawSpread(draw, 10.0f, 5.0f);
    p.initialGap = draw() * 100.0f;
    if (drawAbove(draw, 80.0f)) p.starGap = drawSpread(draw, 20.0f, 20.0f);
    if (drawAbove(draw, 80.0f)) p.starAngle = drawSpread(draw, 20.0f, 20.0f);
    if (drawAbove(draw, 80.0f)) p.skipCount = truncToInt(draw() * 6.0f);
    if (drawAbove(draw, 80.0f)) p.createCount = 1 + truncToInt(draw() * 6.0f);
    if (drawAbove(draw, 80.0f)) {
        p.strokeColourMode = truncToInt(draw() * 15.0f);
        for (float& value : p.strokeColour) value = draw() * 100.0f;
    }
    // This gate can overwrite the colours just drawn, leaving each channel in (-100, 0].
    if (drawAbove(draw, 80.0f)) {
        for (float& value : p.strokeColour) value = draw() * -100.0f;
    }
    if (drawAbove(draw, 80.0f)) {
        p.lineWeightMode = truncToInt(draw() * 14.0f);
        p.lineWeight = drawSpread(draw, 20.0f, 10.0f);
    }
    if (drawAbove(draw, 80.0f)) p.interpAmount = drawSpread(draw, 150.0f, 100.0f);
}
