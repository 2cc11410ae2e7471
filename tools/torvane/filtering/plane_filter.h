#pragma once
// Runs the native library over every plane of a frame in its own format, or over each
// field of it on its own, with each plane's threshold; alpha and padding are copied. The
// frames around it, when given, are the repair mode's neighbours, plane for plane and field
// for field. In the repair mode a YUV frame's chroma changes only where its luma does, luma
// repaired with it where it stands out there (torvane/chroma_with_luma.h).
#include "frame_layout.h"
#include "frames/av_handles.h"
#include "options/tool_options.h"

#include "torvane/native_filter.h"

namespace torvane::video_tool {

// The unfiltered frames before and after the filtered one, and two before and two after it,
// of its format and size; null where there is none, at the ends of the video. Without both
// the frame before and the frame after the repair is spatial only.
struct FramesAround {
    const AVFrame *previous = nullptr;
    const AVFrame *next = nullptr;
    const AVFrame *twoBefore = nullptr;
    const AVFrame *twoAfter = nullptr;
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
    // Sets back the chroma the repair changed where the luma at its place is unchanged.
    void KeepChromaWithLuma(const AVFrame &source, AVFrame *destination);

    FrameLayout layout_;
    ThresholdOptions thresholds_;
    bool byField_;
    bool jointChroma_;
    int minHeight_; // the repair mode's, in 8-bit levels
    torvane::NativeFilter library_;
};

} // namespace torvane::video_tool
