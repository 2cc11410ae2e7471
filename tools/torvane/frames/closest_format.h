#pragma once
// Of some pixel formats, the one a conversion from another loses least to, and among equal
// losses the closest in depth, chroma subsampling and components. FFmpeg's own choice
// would take a 16-bit format for 10-bit samples, which changes the file's depth.
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace torvane::video_tool {

// AV_PIX_FMT_NONE when candidates is empty.
AVPixelFormat ClosestFormat(const std::vector<AVPixelFormat> &candidates, AVPixelFormat format);

} // namespace torvane::video_tool
