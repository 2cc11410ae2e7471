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

// The pause of paced calls as a live source's frames come: a 60 fps frame interval, long
// past the 50 microseconds the native library's workers wait awake.
constexpr double kFrameInterval = 1.0 / 60;

// Best of several runs: keeps t, the time of run number `run`, when it is the first or the
// least so far.
inline void KeepBest(double &best, double t, int run) {
    best = run == 0 || t < best ? t : best;
}

} // namespace torvane::bench_cases
