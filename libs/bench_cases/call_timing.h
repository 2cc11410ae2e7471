#pragma once
// The timer of every benchmark table: calls in a loop until the time is up, back to back
// or paced.
#include <functional>

namespace torvane::bench_cases {

// Seconds per call of `call`, over as many calls as fit in `seconds` (at least one).
double SecondsPerCall(const std::function<void()> &call, double seconds);

// The same with a pause of `pause` seconds before each call, as frames come at a frame
// rate, so a thread pool's workers sleep between them: only the calls are timed, as many as
// fit with their pauses in `seconds` (at least one).
double SecondsPerPacedCall(const std::function<void()> &call, double pause, double seconds);

} // namespace torvane::bench_cases
