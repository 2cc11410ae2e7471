#pragma once
// The repair mode's settings in a frame's own units, for its kernels.
#include "row_kernels.h"
#include "torvane/filter_values.h"

namespace torvane::kernels {

// The repair rule in units of a plane of bitDepth bits (8 for packed pixels); writable as in
// the byte pattern, step the distance in samples between one channel's adjacent pixels.
// Settings out of their ranges are clamped into them.
RepairRule MakeRepairRule(const RepairSettings &settings, int bitDepth,
                          const uint8_t (&writable)[4], int step);

} // namespace torvane::kernels
