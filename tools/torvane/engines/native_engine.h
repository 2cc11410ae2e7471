#pragma once
// The native library as a FilterEngine, in the video's own format. Without the repair mode's
// temporal repair each frame is filtered at once. With it, a frame waits until the two after
// it are in: the unfiltered frames before and after it are its neighbours, and those two
// before and two after it tell what recurs (the picture) from damage of one frame. The first
// frame has none before it and the last none after it (at the end of the input, or where it
// ended early), so those two are repaired spatially; the second and the last but one have
// one frame two away only.
#include "filter_engine.h"
#include "filtering/plane_filter.h"

#include <deque>

namespace torvane::video_tool {

class NativeEngine : public FilterEngine {
  public:
    NativeEngine(const FrameLayout &layout, const ToolOptions &options, bool byField);
    void Push(Frame source, std::vector<FilteredFrame> *ready) override;
    void Finish(std::vector<FilteredFrame> *ready) override;

  private:
    // Filters the first waiting frame with the frames around it that are in, and passes it on.
    void FilterFirstWaiting(std::vector<FilteredFrame> *ready);
    void Filter(Frame source, const FramesAround &around, std::vector<FilteredFrame> *ready);

    PlaneFilter filter_;
    FramePool filtered_;
    bool temporal_;
    // The two frames before the first waiting one, unfiltered, the nearer last: references of
    // their own, kept while the frames themselves go on to the encoder side.
    std::deque<Frame> passed_;
    std::deque<Frame> waiting_; // the frames not yet filtered, at most three
};

} // namespace torvane::video_tool
