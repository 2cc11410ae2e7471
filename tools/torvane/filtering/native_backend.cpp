#include "native_backend.h"

#include "run/exit_status.h"
#include "run/tool_error.h"

namespace torvane::video_tool {

NativeBackend::NativeBackend(const FrameLayout &layout, const ToolOptions &options, bool byField)
    : filter_(layout, options, byField), temporal_(options.temporal) {}

void NativeBackend::Push(Frame source, std::vector<FilteredFrame> *ready) {
    if (!temporal_) {
        Filter(std::move(source), FramesAround(), ready);
        return;
    }
    if (held_) {
        FilterHeld(source.get(), ready);
    }
    held_ = std::move(source);
}

void NativeBackend::Finish(std::vector<FilteredFrame> *ready) {
    if (held_) {
        FilterHeld(nullptr, ready);
    }
    previous_.reset();
}

void NativeBackend::FilterHeld(const AVFrame *next, std::vector<FilteredFrame> *ready) {
    // Another reference to the held frame's buffers, kept as the next one's previous frame
    // while the held one goes on to the encoder side, which drops its own when done.
    Frame previous(av_frame_clone(held_.get()));
    if (!previous) {
        throw ToolError(kExitFailed, "out of memory");
    }
    Filter(std::move(held_), {previous_.get(), next}, ready);
    previous_ = std::move(previous);
}

void NativeBackend::Filter(Frame source, const FramesAround &around,
                           std::vector<FilteredFrame> *ready) {
    Frame filtered = BlankLike(*source, &filtered_);
    filter_.Filter(*source, filtered.get(), around);
    ready->push_back({std::move(source), std::move(filtered)});
}

} // namespace torvane::video_tool
