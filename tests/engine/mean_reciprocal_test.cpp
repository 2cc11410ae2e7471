// The multiply that stands in for the division of a window sum by its count.
#include "mean_reciprocal.h"

#include <gtest/gtest.h>

namespace {

TEST(MeanReciprocal, EqualsRoundedDivisionForEverySumAndCount) {
    for (int32_t count = 1; count <= kMaxWindowRows; ++count) {
        for (int32_t sum = 0; sum <= kMaxWindowRows * 255; ++sum) {
            ASSERT_EQ(RoundedMeanByReciprocal(sum, count), (sum + count / 2) / count)
                << "sum " << sum << ", count " << count;
        }
    }
}

TEST(MeanReciprocal, LaneValuesStayWithinSigned16Bits) {
    // The numerator is shifted left by 2 in a 16-bit lane before PMULHW.
    EXPECT_LE((kMaxWindowRows * 255 + kMaxWindowRows / 2) * 4, INT16_MAX);
    EXPECT_EQ(MeanReciprocal(1), 1 << 14);
    EXPECT_EQ(MeanReciprocal(0), 0);
}

} // namespace
