#include "held_frames.h"

namespace torvane::gst_element {

namespace {

// The frames before the current one the repair reads.
constexpr size_t kFramesBefore = 2;

} // namespace

FrameHold::~FrameHold() {
    Clear();
}

void FrameHold::Release(Held held) {
    gst_video_frame_unmap(&held->frame);
    gst_buffer_unref(held->buffer);
    held->buffer = nullptr;
    if (held.get() == current_) {
        current_ = nullptr;
    }
    spare_.push_back(std::move(held));
}

bool FrameHold::Add(GstBuffer *buffer, const GstVideoInfo &info) {
    Held held;
    if (spare_.empty()) {
        held = std::make_unique<HeldFrame>();
    } else {
        held = std::move(spare_.back());
        spare_.pop_back();
    }
    if (!gst_video_frame_map(&held->frame, const_cast<GstVideoInfo *>(&info), buffer,
                             GST_MAP_READ)) {
        gst_buffer_unref(buffer);
        spare_.push_back(std::move(held));
        return false;
    }
    const size_t elements = (SplitBytes(info) + 7) / 8;
    if (held->split.size() < elements) {
        held->split.resize(elements);
    }
    ViewOf(held->frame, reinterpret_cast<uint8_t *>(held->split.data()), &held->view);
    held->buffer = buffer;
    waiting_.push_back(std::move(held));
    return true;
}

bool FrameHold::Ready(bool draining) const {
    return waiting_.size() >= (draining ? 1 : 2);
}

GstBuffer *FrameHold::TakeNext(ViewsAround *around) {
    while (passed_.size() > kFramesBefore) {
        Held oldest = std::move(passed_.front());
        passed_.pop_front();
        Release(std::move(oldest));
    }
    *around = ViewsAround();
    const size_t before = passed_.size();
    around->previous = before >= 1 ? &passed_[before - 1]->view : nullptr;
    around->twoBefore = before >= 2 ? &passed_[before - 2]->view : nullptr;
    around->next = waiting_.size() >= 2 ? &waiting_[1]->view : nullptr;
    passed_.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
    current_ = passed_.back().get();
    return gst_buffer_ref(current_->buffer);
}

void FrameHold::Clear() {
    while (!waiting_.empty()) {
        Held held = std::move(waiting_.front());
        waiting_.pop_front();
        Release(std::move(held));
    }
    while (!passed_.empty()) {
        Held held = std::move(passed_.front());
        passed_.pop_front();
        Release(std::move(held));
    }
    current_ = nullptr;
}

} // namespace torvane::gst_element
