#include "call_timing.h"

#include <chrono>
#include <thread>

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

double SecondsPerPacedCall(const std::function<void()> &call, double pause, double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    long calls = 0;
    double inCalls = 0;
    do {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        const Clock::time_point start = Clock::now();
        call();
        inCalls += std::chrono::duration<double>(Clock::now() - start).count();
        ++calls;
    } while (Clock::now() < end);
    return inCalls / double(calls);
}

} // namespace torvane::bench_cases
