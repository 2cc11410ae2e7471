#pragma once
// The whole stream job of inject_streaks: frame by frame from `in` to `out`, noise added.
#include "command_line/frame_size.h"
#include "line_noise.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace torvane::streaks {

struct StreamReport {
    uint64_t framesWritten = 0;
    std::string error; // empty when the stream ended cleanly between frames
};

// Holds one frame in memory at a time. Frames read whole are written before any error
// is reported; a short last frame is not written.
StreamReport InjectStreaksIntoStream(std::FILE *in, std::FILE *out, command_line::FrameSize size,
                                     const LineNoiseOptions &options);

} // namespace torvane::streaks
