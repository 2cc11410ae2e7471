#pragma once
// How many stripes a frame is cut into: a few per thread, so that the threads that are
// running take the stripes of one that is late (still waking, or its core busy with other
// work) and all finish together; but none so small that handing it out costs more than
// its work, so a small frame takes fewer stripes than there are threads, or one.
#include <cstddef>

namespace torvane {

constexpr int kStripesPerThread = 8;
// Of source rows: a few microseconds of work at the least. Small enough that the random
// frames of torvane_check, tens of rows high, still go to several threads.
constexpr size_t kMinStripeBytes = 16 * 1024;

// At least 1, at most rows (when rows > 0) and StripePool::kMaxStripes.
int StripeCount(int rows, size_t rowBytes, int threads);

} // namespace torvane
