#pragma once
// Division of a window sum by its count (1 to 9) as a multiply, the way the MMX pass does
// it in 16-bit lanes: the signed high half of (value * 4) * ceil(2^14 / count). Exact for
// every value up to 9 * 255 + 4; a test checks all of them.
#include <cstdint>

constexpr int kMaxWindowRows = 9;

constexpr int16_t MeanReciprocal(int32_t count) {
    return count <= 0 ? int16_t(0) : int16_t(((1 << 14) + count - 1) / count);
}

// What PMULHW gives for the lane: (a * b) >> 16 on signed 16-bit inputs.
constexpr int32_t MultiplyHigh16(int16_t a, int16_t b) {
    return (int32_t(a) * int32_t(b)) >> 16;
}

// The rounded mean (sum + count / 2) / count through the multiply; 0 for a count of 0.
constexpr int32_t RoundedMeanByReciprocal(int32_t sum, int32_t count) {
    return MultiplyHigh16(int16_t((sum + count / 2) * 4), MeanReciprocal(count));
}

// The numerator is shifted left by 2 in a 16-bit lane before PMULHW.
static_assert((kMaxWindowRows * 255 + kMaxWindowRows / 2) * 4 <= INT16_MAX,
              "the largest window sum fits its lane");

constexpr bool MeanByReciprocalIsExact() {
    for (int32_t count = 1; count <= kMaxWindowRows; ++count) {
        for (int32_t sum = 0; sum <= kMaxWindowRows * 255; ++sum) {
            if (RoundedMeanByReciprocal(sum, count) != (sum + count / 2) / count) {
                return false;
            }
        }
    }
    return true;
}
static_assert(MeanByReciprocalIsExact(), "the multiply equals the rounded division for every window");
