#pragma once
// torvane_check --bench: frames as a live capture filter gets them, UYVY and NV12 at
// 1920x1080 and 3840x2160, in the repair mode at the default threads, against a
// single-thread copy of the same frame's bytes.
#include "kernel_bench.h"

#include <cstdio>

namespace torvane::check {

void BenchCapture(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
