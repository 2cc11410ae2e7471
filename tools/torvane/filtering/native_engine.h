#pragma once
// The native engine as a FrameEngine: each frame filtered at once, in its own format.
#include "frame_engine.h"
#include "plane_filter.h"

class NativeEngine : public FrameEngine {
  public:
    NativeEngine(const FrameLayout &layout, const ToolOptions &options, bool byField)
        : filter_(layout, options, byField) {}
    void Push(Frame source, std::vector<FilteredFrame> *ready) override {
        Frame filtered = BlankLike(*source);
        filter_.Filter(*source, filtered.get());
        ready->push_back({std::move(source), std::move(filtered)});
    }
    void Finish(std::vector<FilteredFrame> *) override {}

  private:
    PlaneFilter filter_;
};
