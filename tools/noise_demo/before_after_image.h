#pragma once
// The picture of a noisy frame beside its filtered copy, and optionally what the filter
// took away, amplified: panels left to right, a thin grey line between them. An optional
// detail row below repeats one region of each panel enlarged, and the region is outlined
// in the frames above, so that one-row streaks show even when the picture is scaled down.
#include "frame_size.h"

#include <cstdint>
#include <vector>

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes; // R, G, B per pixel, rows packed
};

struct FrameRegion {
    int32_t x = 0, y = 0, width = 0, height = 0; // width 0: no region
};

struct BeforeAfterLayout {
    bool showDifference = false;
    int32_t differenceGain = 8; // |noisy - filtered| per channel, times this, clipped at 255
    int32_t separatorWidth = 4;
    FrameRegion detail; // must lie inside the frame
};

constexpr uint8_t kSeparatorGrey = 128;
constexpr int32_t kMaxDetailZoom = 8;

// The enlargement of the detail row: as large as fits the frame's width, 1 to kMaxDetailZoom.
int32_t DetailZoom(FrameSize size, const FrameRegion &detail);

// True when the region has pixels and lies inside a frame of this size.
bool RegionFits(const FrameRegion &region, FrameSize size);

// Both frames are BGRA, width x height pixels, rows packed; the fourth byte is not shown.
RgbImage ComposeBeforeAfter(const uint32_t *noisy, const uint32_t *filtered, FrameSize size,
                            const BeforeAfterLayout &layout);
