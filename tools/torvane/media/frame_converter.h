#pragma once
// Converts frames of one pixel format to another of the same size, where the native library or
// the encoder cannot take the video's own; sample for sample where both formats allow it.
#include "frames/av_handles.h"
#include "frames/frame_pool.h"

namespace torvane::video_tool {

// The matrix and range that describe a frame's samples.
struct ColourTags {
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

// The tags of frames converted from one format to another: RGB made from YUV is full range
// RGB; YUV made from RGB is BT.709 in limited range, what players take for granted; a
// conversion within RGB or within YUV keeps them.
ColourTags TagsAfterConversion(AVPixelFormat from, AVPixelFormat to, ColourTags before);

class FrameConverter {
  public:
    // Throws ToolError (kExitUnsupportedFormat) when FFmpeg has no such conversion.
    FrameConverter(int width, int height, AVPixelFormat from, AVPixelFormat to, AVColorSpace matrix,
                   AVColorRange range);

    // A frame in the target format with the source's properties (time stamp and tags, the
    // colour tags as TagsAfterConversion gives them), its buffers from a pool of the
    // converter's own.
    Frame Convert(const AVFrame &source);

    const ColourTags &tags() const { return tags_; } // of the converted frames

  private:
    int width_, height_;
    AVPixelFormat to_;
    ColourTags tags_;
    ScaleContext context_;
    FramePool converted_;
};

} // namespace torvane::video_tool
