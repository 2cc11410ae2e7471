#include "native_engine.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

namespace torvane::video_tool {

namespace {

// A frame waits for this many after it.
constexpr size_t kFramesAfter = 2;

const AVFrame *At(const std::deque<Frame> &frames, size_t i) {
    return i < frames.size() ? frames[i].get() : nullptr;
}

} // namespace

NativeEngine::NativeEngine(const FrameLayout &layout, const ToolOptions &options, bool byField)
    : filter_(layout, options, byField), temporal_(options.temporal) {}

void NativeEngine::Push(Frame source, std::vector<FilteredFrame> *ready) {
    if (!temporal_) {
        Filter(std::move(source), FramesAround(), ready);
        return;
    }
    waiting_.push_back(std::move(source));
    if (waiting_.size() > kFramesAfter) {
        FilterFirstWaiting(ready);
    }
}

void NativeEngine::Finish(std::vector<FilteredFrame> *ready) {
    while (!waiting_.empty()) {
        FilterFirstWaiting(ready);
    }
    passed_.clear();
}

void NativeEngine::FilterFirstWaiting(std::vector<FilteredFrame> *ready) {
    // Another reference to the frame's buffers, kept as the next ones' frame before (and two
    // before) while the frame goes on to the encoder side, which drops its own when done.
    Frame kept(av_frame_clone(waiting_.front().get()));
    if (!kept) {
        throw ToolError(kExitFailed, "out of memory");
    }
    const size_t before = passed_.size();
    FramesAround around;
    around.previous = before >= 1 ? passed_[before - 1].get() : nullptr;
    around.twoBefore = before >= 2 ? passed_[before - 2].get() : nullptr;
    around.next = At(waiting_, 1);
    around.twoAfter = At(waiting_, 2);
    Frame source = std::move(waiting_.front());
    waiting_.pop_front();
    Filter(std::move(source), around, ready);
    passed_.push_back(std::move(kept));
    if (passed_.size() > 2) {
        passed_.pop_front();
    }
}

void NativeEngine::Filter(Frame source, const FramesAround &around,
                          std::vector<FilteredFrame> *ready) {
    Frame filtered = BlankLike(*source, &filtered_);
    filter_.Filter(*source, filtered.get(), around);
    ready->push_back({std::move(source), std::move(filtered)});
}

} // namespace torvane::video_tool
