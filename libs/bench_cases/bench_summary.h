#pragma once
// The table both timing programs end with: Mpixel/s, the time against a plain copy of the
// same frame, and how much faster the MMX pass is than the portable one.
#include "bench_cases.h"
#include "bench_content.h"

#include <cstdio>
#include <vector>

namespace torvane::bench_cases {

struct Measurement {
    FrameSize size;
    Content content;
    Operation operation;
    double secondsPerFrame;
};

// Share of colour channel samples of rows 1 to height - 2 whose spike test fires.
double SpikeShare(const std::vector<uint32_t> &frame, FrameSize size);

void PrintSummary(std::FILE *out, const std::vector<Measurement> &measurements);

} // namespace torvane::bench_cases
