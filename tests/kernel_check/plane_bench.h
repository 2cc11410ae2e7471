#pragma once
// The --bench table for planes: one 1920x1080 plane of 8, 10 and 16 bits made from the
// mild-noise content, each kernel level on one thread and on N, against a copy.
#include "kernel_bench.h"

#include <cstdint>
#include <vector>

namespace torvane::check {

constexpr int kPlaneWidth = 1920, kPlaneHeight = 1080;

// The mild-noise frame's green samples, widened to the depth with the low bits varying.
std::vector<uint16_t> MildNoisePlane(int bitDepth);

void BenchPlanes(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
