#pragma once
// Converts frames of one pixel format to another of the same size, where the native library or
// the encoder cannot take the video's own; sample for sample where both formats allow it.
#include "av_handles.h"
#include "frame_pool.h"

namespace torvane::video_tool {

class FrameConverter {
  public:
    // Throws ToolError (kExitUnsupportedFormat) when FFmpeg has no such conversion.
    FrameConverter(int width, int height, AVPixelFormat from, AVPixelFormat to, AVColorSpace matrix,
                   AVColorRange range);

    // A frame in the target format with the source's properties (time stamp and tags), its
    // buffers from a pool of the converter's own.
    Frame Convert(const AVFrame &source);

  private:
    int width_, height_;
    AVPixelFormat to_;
    ScaleContext context_;
    FramePool converted_;
};

} // namespace torvane::video_tool
