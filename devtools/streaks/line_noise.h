#pragma once
// One-row line noise in a BGRA frame: horizontal streaks (a segment of one row shifted
// brighter or darker) and sparse speckle (runs of one to three pixels of one row). Every
// change is alone in the filter's window (five rows above it, three below, clipped to the
// frame): no other change of its column and channel lies in it, so the mean that replaces
// it is taken over clean samples.
#include <cstdint>
#include <vector>

namespace torvane::streaks {

struct BgraFrame {
    uint32_t *pixels;
    int32_t width;
    int32_t height;
    int32_t stride; // pixels from one row to the next
};

struct LineNoiseOptions {
    // Shift of a streak or speckle, per channel sample. The filter removes a spike only
    // when other window samples lie within the channel's threshold of it, so a shift above
    // the threshold (default red 24, green 24, blue 32) stays.
    int32_t amplitudeMin = 10;
    int32_t amplitudeMax = 22;
    double streaksPer100Rows = 10.0;
    double specklesPer10000Pixels = 10.0;
    uint64_t seed = 1;
};

// Which channels of each sample were changed in the current frame; kept by the caller
// and reused from frame to frame, so a stream needs no more memory than its first frame.
using ChangeMask = std::vector<uint8_t>;

// Adds the noise of frame `frameIndex` of a stream. The noise depends only on the options
// (seed included), the frame's index and its geometry. Only rows 1 to height - 2 change
// (the filter never tests the first and last row); frames of fewer than four rows and the
// fourth byte of every pixel are left as they are. Shifts clip at 0 and 255.
void InjectLineNoise(const LineNoiseOptions &options, uint64_t frameIndex, const BgraFrame &frame,
                     ChangeMask &changed);

} // namespace torvane::streaks
