#include "stripe_count.h"

#include "stripe_pool.h"

#include <algorithm>

namespace torvane {

int StripeCount(int rows, size_t rowBytes, int threads) {
    const size_t bySize = size_t(rows > 0 ? rows : 0) * rowBytes / kMinStripeBytes;
    const size_t byThreads = size_t(threads > 1 ? threads : 1) * kStripesPerThread;
    const size_t count =
        std::min({bySize, byThreads, size_t(rows > 0 ? rows : 0), size_t(StripePool::kMaxStripes)});
    return count > 1 ? int(count) : 1;
}

} // namespace torvane
