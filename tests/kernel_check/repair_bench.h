#pragma once
// torvane_check --bench, the repair mode's part: the repair mode against the open band mode
// on the same BGRA frames at one thread of the highest kernel level, side by side in one
// run, on every benchmark content, as ratios with their targets.
#include "kernel_bench.h"

#include <cstdio>

namespace torvane::check {

void BenchRepair(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
