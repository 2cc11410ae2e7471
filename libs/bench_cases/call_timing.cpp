#include "call_timing.h"

#include <chrono>

namespace torvane::bench_cases {

double SecondsPerCall(const std::function<void()> &call, double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long calls = 0;
    double elapsed = 0;
    do {
        call();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return elapsed / double(calls);
}

} // namespace torvane::bench_cases
