#pragma once
// Our filters on a planar RGB clip, for the quality benchmark: the native library in each
// mode, and a vertical 3-tap median (which ffmpeg lacks) written here as a peer. The band
// modes filter each plane; the repair mode takes the frames as packed BGRA pixels, as the
// plug-ins see RGB, so that it decides per pixel unless told each channel alone.
#include "planar_clip.h"

#include "filter_rule/default_thresholds.h"
#include "torvane/native_filter.h"

#include <string>

namespace torvane::quality {

struct OurFilterChoice {
    std::string name = "none"; // none, open, closed, repair, vmedian
    // The band modes' thresholds.
    int red = kDefaultRedThreshold, green = kDefaultGreenThreshold, blue = kDefaultBlueThreshold;
    torvane::RepairSettings repair;
    int threads = 1;
    // The repair mode: with the frames before and after (none at the clip's ends), and those two
    // away where the clip has them.
    bool temporal = false;
    // The repair mode: each field (the even rows, then the odd rows) filtered as a frame of its
    // own, with the same field of the frames around, as torvane filters interlaced video.
    bool byField = false;
};

// Takes `text` as the filter's name if it is one of ours.
bool ParseOurFilterName(const std::string &text, std::string &name);

// Filters every frame of `input` into `output` (same size); returns the milliseconds per
// frame spent in the filter calls alone.
double RunOurFilter(const OurFilterChoice &choice, const PlanarClip &input, PlanarClip &output);

} // namespace torvane::quality
