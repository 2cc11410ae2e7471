#pragma once
// The frames the temporal repair holds: one frame of latency. A frame waits for the one
// after it; the two frames before it stay, mapped for reading, as the next frames' frames
// around. Every held frame keeps a reference to its buffer and, for a split format, its
// samples split (frame_views.h) in storage that is reused, not allocated per frame.
#include "frame_views.h"
#include "view_filter.h"

#include <gst/video/video.h>

#include <deque>
#include <memory>
#include <vector>

namespace torvane::gst_element {

// The most frames held at once besides the one filtered: two before it, one after.
constexpr unsigned kHeldFrames = 3;

struct HeldFrame {
    GstBuffer *buffer = nullptr;
    GstVideoFrame frame{};
    std::vector<uint64_t> split;
    FrameView view;
};

class FrameHold {
  public:
    FrameHold() = default;
    FrameHold(const FrameHold &) = delete;
    FrameHold &operator=(const FrameHold &) = delete;
    ~FrameHold();

    // Takes the buffer (its reference); false, the buffer dropped, where it cannot be
    // mapped as `info` says.
    bool Add(GstBuffer *buffer, const GstVideoInfo &info);
    // Whether a frame waits with the frame after it there, or (draining) at all.
    bool Ready(bool draining) const;
    // The first waiting frame becomes the one filtered: its buffer (a new reference) and its
    // frames around, valid until the next call of any method but Current.
    GstBuffer *TakeNext(ViewsAround *around);
    // The frame TakeNext gave last, while it is held; null otherwise.
    const HeldFrame *Current() const { return current_; }
    bool Empty() const { return waiting_.empty() && passed_.empty(); }
    // Drops every frame held.
    void Clear();

  private:
    using Held = std::unique_ptr<HeldFrame>;
    void Release(Held held);

    std::deque<Held> waiting_; // not yet filtered, oldest first
    std::deque<Held> passed_;  // filtered, the last one the current frame
    std::vector<Held> spare_;  // released frames, their split storage kept
    const HeldFrame *current_ = nullptr;
};

} // namespace torvane::gst_element
