#pragma once
// torvane_check --bench: each kernel level at one thread and at N, a single-thread copy of
// the same frame and the module's MMX pass (built natively), timed side by side in one run
// on the benchmark contents at 1920x1080 and 3840x2160, as ratios; then the planes
// (plane_bench.h), capture frames (capture_bench.h) and each kernel on its own against the
// plain one (slot_bench.h).
#include <cstdio>

namespace torvane::check {

struct BenchRun {
    int threads = 8;
    double seconds = 0.2; // per timed run
    int runs = 5;         // best of
};

// False when this build has no benchmark contents (sanitizer builds).
bool RunKernelBench(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
