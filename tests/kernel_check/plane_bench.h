#pragma once
// The --bench table for planes: one 1920x1080 plane of 8, 10 and 16 bits made from the
// mild-noise content, each kernel level on one thread and on N, against a copy.
#include "kernel_bench.h"

namespace torvane::check {

void BenchPlanes(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
