#pragma once
// The geometry of a raw BGRA frame stream: every frame is width x height pixels, rows packed.
#include <cstddef>
#include <cstdint>

namespace torvane::command_line {

struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Largest side accepted, so that a frame's byte count cannot overflow.
constexpr int32_t kMaxFrameSide = 16384;

// Parses "WxH" with both sides from 1 to kMaxFrameSide; false on anything else.
bool ParseFrameSize(const char *text, FrameSize &size);

inline size_t PixelCount(FrameSize size) {
    return size_t(size.width) * size_t(size.height);
}
inline size_t FrameBytes(FrameSize size) {
    return PixelCount(size) * 4;
}

} // namespace torvane::command_line
