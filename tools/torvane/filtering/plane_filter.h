#pragma once
// Runs the native library over every plane of a frame in its own format, or over each
// field of it on its own, with each plane's threshold; alpha and padding are copied. The
// frames around it, when given, are the repair mode's neighbours, plane for plane and field
// for field.
#include "frame_layout.h"
#include "media/av_handles.h"
#include "options/tool_options.h"

#include "torvane/native_filter.h"

namespace torvane::video_tool {

// The unfiltered frames before and after the filtered one, of its format and size; null
// where there is none, at the ends of the video. Without both the repair is spatial only.
struct FramesAround {
    const AVFrame *previous = nullptr;
    const AVFrame *next = nullptr;
};

class PlaneFilter {
  public:
    PlaneFilter(const FrameLayout &layout, const ToolOptions &options, bool byField);

    // destination: a writable frame of the source's format and size.
    void Filter(const AVFrame &source, AVFrame *destination, const FramesAround &around = {});

  private:
    void FilterPacked(const AVFrame &source, AVFrame *destination, const FramesAround &around,
                      int field, int fields);
    void FilterPlanar(const AVFrame &source, AVFrame *destination, const FramesAround &around,
                      int field, int fields);

    FrameLayout layout_;
    ThresholdOptions thresholds_;
    bool byField_;
    torvane::NativeFilter library_;
};

} // namespace torvane::video_tool
