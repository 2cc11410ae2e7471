#pragma once
// The quality benchmark's measures of a filtered clip against its reference (the
// definitions are in docs/quality.md).
#include "planar_clip.h"

#include <cstdint>

namespace torvane::quality {

constexpr int kStrengthBands = 5; // 1-7, 8-15, 16-31, 32-63, 64+

struct ClipMeasures {
    double psnr = 0.0; // pooled over the clip; 99 when nothing differs
    double ssim = 0.0;
    uint64_t damaged = 0;                    // samples where input != reference
    uint64_t repaired = 0;                   // of those, output within 2 of reference
    uint64_t damagedBy[kStrengthBands] = {}; // by |input - reference|
    uint64_t repairedBy[kStrengthBands] = {};
    uint64_t moved8 = 0;           // samples with |output - input| >= 8
    uint64_t undamaged = 0;        // samples where input == reference
    uint64_t undamagedMoved8 = 0;  // of those, |output - input| >= 8: harm beside the damage
    uint64_t partlyChanged = 0;    // pixels whose output differs from the input in one or two
                                   // of the three channels: a change of hue
    uint64_t changed = 0;          // pixels whose output differs from the input in any channel
    uint64_t movedPixels8 = 0;     // pixels with |output - input| >= 8 in some channel: a
                                   // colour error of 8 levels or more
    uint64_t samples = 0;
    uint64_t pixels = 0;
};

// All three clips of one size and length.
ClipMeasures MeasureClip(const PlanarClip &reference, const PlanarClip &input,
                         const PlanarClip &output);

} // namespace torvane::quality
