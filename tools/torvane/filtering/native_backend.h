#pragma once
// The native library as a FilterBackend, in the video's own format. Without the repair mode's
// temporal repair each frame is filtered at once. With it, a frame waits until the next one is
// in: the unfiltered frames before and after it are its neighbours. The first frame has none
// before it and the last none after it (at the end of the input, or where it ended early),
// so those two are repaired spatially.
#include "filter_backend.h"
#include "plane_filter.h"

namespace torvane::video_tool {

class NativeBackend : public FilterBackend {
  public:
    NativeBackend(const FrameLayout &layout, const ToolOptions &options, bool byField);
    void Push(Frame source, std::vector<FilteredFrame> *ready) override;
    void Finish(std::vector<FilteredFrame> *ready) override;

  private:
    // Filters held_ with next (null at the end) after it, and passes it on.
    void FilterHeld(const AVFrame *next, std::vector<FilteredFrame> *ready);
    void Filter(Frame source, const FramesAround &around, std::vector<FilteredFrame> *ready);

    PlaneFilter filter_;
    FramePool filtered_;
    bool temporal_;
    Frame previous_; // the frame before held_, unfiltered: a reference of its own
    Frame held_;     // the frame waiting for the next one
};

} // namespace torvane::video_tool
