// Numeric helpers of Volutia's own, beside the shared ones in filter_numbers.h. Each is safe for any
// float the record or a host call can hand over, NaN and infinities included.
#pragma once

#include <cmath>
#include <cstdint>

#include "filter_numbers.h"

// a + b without overflow: the result saturates at the int32 range.
inline int32_t addSaturated(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

