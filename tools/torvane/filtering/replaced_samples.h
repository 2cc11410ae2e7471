#pragma once
// What the filter changed in a frame: per plane (or colour of packed RGB) the samples that
// differ between source and filtered frame, and optionally a picture of them.
#include "frame_layout.h"
#include "frames/av_handles.h"

#include <cstdint>
#include <vector>

namespace torvane::video_tool {

struct PlaneCount {
    SampleRole role;
    int64_t replaced = 0;
    int64_t samples = 0;
};

// Counts for every filtered plane (alpha left out). With mask, also writes into it (a
// frame of the same format and size): the brightest value where a sample was replaced,
// black (neutral for chroma) elsewhere; alpha opaque.
std::vector<PlaneCount> CountReplaced(const FrameLayout &layout, const AVFrame &source,
                                      const AVFrame &filtered, AVFrame *mask);

} // namespace torvane::video_tool
