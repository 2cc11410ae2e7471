#pragma once
// The native library as a FilterBackend: each frame filtered at once, in its own format.
#include "filter_backend.h"
#include "plane_filter.h"

namespace torvane::video_tool {

class NativeBackend : public FilterBackend {
  public:
    NativeBackend(const FrameLayout &layout, const ToolOptions &options, bool byField)
        : filter_(layout, options, byField) {}
    void Push(Frame source, std::vector<FilteredFrame> *ready) override {
        Frame filtered = BlankLike(*source, &filtered_);
        filter_.Filter(*source, filtered.get());
        ready->push_back({std::move(source), std::move(filtered)});
    }
    void Finish(std::vector<FilteredFrame> *) override {}

  private:
    PlaneFilter filter_;
    FramePool filtered_;
};

} // namespace torvane::video_tool
