// Numeric helpers of Chromble's own, beside the shared ones. Every conversion and limit here is safe
// for any float the record or a host call can hand over, NaN and infinities included.
#pragma once

#include <cmath>
#include <cstdint>

#include "filter_numbers.h"

// The channel factors and the path multiplier compound from object to object (a path factor
// of 200 % doubles them, then quadruples them, ...). They are held within ±kFactorLimit so
// that they stay finite and a zero channel times a factor stays zero instead of becoming NaN.
// Any factor this large already drives every channel it touches to 0 or 1.
inline constexpr double kFactorLimit = 1.0e30;

// `value` limited to ±kFactorLimit; NaN gives 0.
inline float saturateFactor(double value) {
    if (std::isnan(value)) return 0.0f;
    if (value > kFactorLimit) return static_cast<float>(kFactorLimit);
    if (value < -kFactorLimit) return static_cast<float>(-kFactorLimit);
    return static_cast<float>(value);
}
