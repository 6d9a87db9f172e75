// "Tumble": random sizes, counts, shifts, curves and paint modes for both directions.
#include "grid_numbers.h"
#include "grid_params.h"

namespace {


// For direction d the draws come in a fixed order: count, thickness, alternate, a gate for skip
// and create, then a gate for shift. Count lands in 3 to 29, thickness below 20, alternate below
// 6, skip in 0 to 4 and create in 1 to 5.
void drawSizes(GridParams& p, int d, GridRandomDraw draw) {
    // A draw below 0.1 would give fewer lines than a grid can be spaced with.
    p.lineCount[d] = clampCount(truncToInt(30.0f * draw()), kGridMinLines, kGridMaxLines);
    p.thickness[d] = 20.0f * draw();
    p.altThickness[d] = 6.0f * draw();
    if (drawAbove(draw, 60.0f)) {
        p.skipCount[d] = truncToInt(5.0f * draw());
        p.createCount[d] = 1 + truncToInt(5.0f * draw());
    }
    if (drawAbove(draw, 80.0f)) p.shift[d] = drawSpread(draw, 10.0f, 5.0f);
}

void drawPaint(GridParams& p, int d, GridRandomDraw draw) {
    if (drawAbove(draw, 70.0f)) {
        // Fifteen times a draw below 1 gives 0 to 14, so Tumble never picks the swatch mode 15.
        p.fillMode[d] = truncToInt(15.0f * draw());
        for (auto& channel : p.fillChannel) channel[d] = drawSpread(draw, 100.0f, 70.0f);
    }
    if (drawAbove(draw, 70.0f)) {
        // Stroke modes land in 0 to 13.
        p.strokeMode[d] = truncToInt(14.0f * draw());
        for (auto& channel : p.strokeChannel) channel[d] = drawSpread(draw, 100.0f, 70.0f);
    }
    if (drawAbove(draw, 70.0f)) {
        // Width modes also land in 0 to 13.
        p.widthMode[d] = truncToInt(14.0f * draw());
        p.widthValue[d] = drawSpread(draw, 20.0f, 5.0f);
    }
}

}  // namespace

void TumbleGridParams(GridParams& p, GridRandomDraw draw) {
    // The common values are written first, so any setting whose gate fails keeps its Reset value.
    // Up is always drawn before across, and curve is drawn between sizes and paint.
    WriteGridCommonValues(p);
    drawSizes(p, kGridUp, draw);
    drawSizes(p, kGridAcross, draw);
    if (drawAbove(draw, 80.0f)) {
        p.curve[kGridUp] = drawSpread(draw, 10.0f, 5.0f);
        p.curve[kGridAcross] = drawSpread(draw, 10.0f, 5.0f);
    }
    drawPaint(p, kGridUp, draw);
    drawPaint(p, kGridAcross, draw);
}
