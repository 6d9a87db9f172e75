// Numeric helpers of Ravelo's own, beside the shared ones in filter_numbers.h. Each is safe for any
// float the record or a host call can hand over, NaN and infinities included.
#pragma once

#include <cmath>
#include <cstdint>

#include "filter_numbers.h"

// Scales and block multipliers grow geometrically from line to line and block to block; they
// stop at this magnitude so that no product of them with a record value overflows.
inline constexpr float kLineGrowthCap = 1.0e6f;

// Keeps a growing factor within +-kLineGrowthCap; NaN gives 0.
inline float saturateGrowth(float value) {
    if (std::isnan(value)) return 0.0f;
    return clampReal(value, -kLineGrowthCap, kLineGrowthCap);
}
