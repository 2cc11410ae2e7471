// How many stripes a frame is cut into: several per thread on a large frame, fewer than the
// threads on a small one, never more than its rows.
#include "threads/stripe_count.h"

#include <gtest/gtest.h>

namespace {

using namespace torvane;

struct StripeCase {
    const char *what;
    int rows;
    size_t rowBytes;
    int threads;
    int stripes;
};

TEST(StripeCount, SeveralPerThreadOnLargeFramesFewOnSmallOnes) {
    const StripeCase cases[] = {
        {"1080p BGRA, 15 threads", 1080, 1920 * 4, 15, 15 * kStripesPerThread},
        {"1080p BGRA, 1 thread", 1080, 1920 * 4, 1, kStripesPerThread},
        {"one stripe's worth of rows", 4, kMinStripeBytes / 4, 8, 1},
        {"just under two stripes' worth", 8, kMinStripeBytes / 4 - 1, 8, 1},
        {"five stripes' worth", 40, kMinStripeBytes / 8, 8, 5},
        {"a tiny frame", 3, 16, 8, 1},
        {"more stripes' worth than rows", 3, kMinStripeBytes * 10, 8, 3},
        {"no rows", 0, 1920 * 4, 8, 1},
        {"empty rows", 1080, 0, 8, 1},
        {"threads 0 taken as 1", 1080, 1920 * 4, 0, kStripesPerThread},
    };
    for (const StripeCase &c : cases) {
        EXPECT_EQ(StripeCount(c.rows, c.rowBytes, c.threads), c.stripes) << c.what;
    }
}

} // namespace
