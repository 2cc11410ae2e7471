#pragma once
// The --bench table of the kernels one by one: each slot's kernel at every level whose init
// filled it, called straight on every tested row of one 1920x1080 frame of the mild-noise
// content (no thread pool, no frame walk around it), against the plain kernel of the slot.
// The byte kernels take BGRA pixels at the default thresholds, alpha untouched; the word
// kernels a 10-bit plane, threshold 24 scaled to it; the repair kernels the repair mode's
// defaults.
#include "kernel_bench.h"

namespace torvane::check {

void BenchSlots(const BenchRun &run, std::FILE *out);

} // namespace torvane::check
