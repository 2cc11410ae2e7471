#pragma once
// Whole raw frames from and to a byte stream, one frame at a time.
#include <cstddef>
#include <cstdio>

namespace torvane::streaks {

enum class FrameReadStatus {
    Frame,      // a whole frame was read
    End,        // the stream ended cleanly between frames
    ShortFrame, // the stream ended inside a frame
    Failed,     // the stream reported a read error
};

struct FrameReadResult {
    FrameReadStatus status;
    size_t bytesRead; // of this frame
};

FrameReadResult ReadRawFrame(std::FILE *in, void *frame, size_t frameBytes);

// True when every byte was written.
bool WriteRawFrame(std::FILE *out, const void *frame, size_t frameBytes);

} // namespace torvane::streaks
