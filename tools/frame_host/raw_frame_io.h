#pragma once
// Whole frames from and to C runtime file descriptors in binary mode: pipes, files.
#include "raw_frames/frame_read_status.h"

#include <cstddef>
#include <cstdint>

namespace torvane::frame_host {

using raw_frames::FrameReadStatus;

// Keeps reading until the frame is whole: a pipe hands over what it holds at the time.
FrameReadStatus ReadWholeFrame(int fd, uint8_t *frame, size_t frameBytes, size_t *bytesRead);

// True when every byte was written.
bool WriteWholeFrame(int fd, const uint8_t *frame, size_t frameBytes);

} // namespace torvane::frame_host
