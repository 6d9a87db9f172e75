// Numeric helpers of Quadrel's own, beside the shared ones in filter_numbers.h. Each is safe for any
// float the record or a host call can hand over, NaN and infinities included.
#pragma once

#include <cmath>
#include <cstdint>

#include "filter_numbers.h"

inline int32_t clampCount(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// A finite value as it is; NaN and infinities give 0.
inline float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }
