#pragma once
// Whole raw frames from and to a byte stream, one frame at a time.
#include "raw_frames/frame_read_status.h"

#include <cstddef>
#include <cstdio>

namespace torvane::streaks {

using raw_frames::FrameReadStatus;

struct FrameReadResult {
    FrameReadStatus status;
    size_t bytesRead; // of this frame
};

FrameReadResult ReadRawFrame(std::FILE *in, void *frame, size_t frameBytes);

// True when every byte was written.
bool WriteRawFrame(std::FILE *out, const void *frame, size_t frameBytes);

} // namespace torvane::streaks
