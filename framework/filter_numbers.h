// Numeric helpers every filter shares. Each conversion and limit here is safe for any value a
// record or a host call can hand over, NaN and infinities included. Host-free: the filters'
// unit tests compile these without a host.
#pragma once

#include <cmath>
#include <cstdint>

#include "kelvo/sdk/base.h"

// trunc(): cuts toward zero, saturating at the int32 range; NaN gives 0. Taking a double keeps
// every float exact, so a float just below 2^31 truncates to itself.
inline int32_t truncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Limits `value` to low ... high; NaN gives low.
inline float clampReal(float value, float low, float high) {
    if (!(value > low)) return low;
    return value < high ? value : high;
}

// Limits a colour channel or an opacity to 0 ... 1; NaN gives 0.
inline float clampUnit(float value) { return clampReal(value, 0.0f, 1.0f); }

inline bool isFinitePoint(KvRealPoint point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// One draw of a random service: a real in [0, 1). The filters' writers and geometry take it as
// a parameter so that they stay free of host state.
using RandomDraw = float (*)();

// One gate draw: true with probability (100 - percent) / 100.
inline bool drawAbove(RandomDraw draw, float percent) { return 100.0f * draw() > percent; }

// `high` times a first draw minus `low` times a second, drawn in that order.
inline float drawSpread(RandomDraw draw, float high, float low) {
    const float added = high * draw();
    const float subtracted = low * draw();
    return added - subtracted;
}

// +1 or -1 from one draw: + when the draw is at most 0.5.
inline float signFromDraw(float draw) { return draw <= 0.5f ? 1.0f : -1.0f; }

// The swatch position a random draw in [0, 1) picks from a list of `swatchCount` swatches:
// positions 0 ([None]) and 1 ([Registration]) are never picked, and a draw near 1 may name
// `swatchCount`, one past the end, which the host refuses (the caller then keeps its colour).
inline int32_t swatchPositionOf(float draw, int32_t swatchCount) {
    int64_t position = static_cast<int64_t>(truncToInt(draw * static_cast<float>(swatchCount))) + 1;
    if (position > swatchCount) position = swatchCount;
    if (position < 0) position = 0;
    if (position == 0 || position == 1) position = 2;
    return static_cast<int32_t>(position);
}
