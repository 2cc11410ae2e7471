#pragma once
// "Show what changed": every sample the filter replaced is painted, so that a user tuning
// the thresholds sees where it acts - luma and RGB samples at full level, chroma samples
// neutral (grey), alpha never.
#include "frame_formats.h"

#include <cstddef>
#include <cstdint>

namespace torvane::obs_filter {

struct RowsView {
    const uint8_t *before; // the samples as they came
    ptrdiff_t beforeStride;
    uint8_t *after; // the filtered samples, painted in place
    ptrdiff_t afterStride;
    int rowBytes;
    int rows;
};

// Paints the samples of `view` that differ from before, in `part`'s layout: bytes take
// roles[byte % 4], 16-bit samples roles[0].
void PaintChanges(const FramePart &part, const RowsView &view);

} // namespace torvane::obs_filter
