#pragma once
// The size of the raw frames the host streams, and the padded rows it hands the module.
#include "command_line/frame_size.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvane::frame_host {

constexpr int32_t kMaxRowPadding = 16384;

struct FrameGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pad = 0; // extra pixels at the end of each row in the module's frames
};

inline int32_t StridePixels(const FrameGeometry &g) {
    return g.width + g.pad;
}
// Bytes of one frame on the stream: rows packed, four bytes a pixel.
inline size_t PackedFrameBytes(const FrameGeometry &g) {
    return size_t(g.width) * size_t(g.height) * 4;
}

// Sides 1..command_line::kMaxFrameSide, padding 0..kMaxRowPadding, and the padded frame's byte count
// within a signed 32-bit value, as the module's row bytes and sizes are.
bool CheckFrameGeometry(const FrameGeometry &g, std::string *error);

} // namespace torvane::frame_host
