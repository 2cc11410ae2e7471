#include "frame_hold.h"

#include "frame_formats.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace torvane::obs_filter {

namespace {

// Frames further apart than this come from a source that restarted or stalled: the frames
// around are no longer the picture's neighbours.
constexpr uint64_t kLongestGapNs = 2'000'000'000;

} // namespace

void FrameCopy::CopyFrom(const obs_source_frame &frame) {
    const std::vector<FramePart> parts = PartsOf(frame.format);
    size_t total = 0;
    std::vector<size_t> strides;
    for (const FramePart &part : parts) {
        const size_t stride = (size_t(PartRowBytes(part, int(frame.width))) + 7) & ~size_t(7);
        strides.push_back(stride);
        total += stride * size_t(PartRows(part, int(frame.height)));
    }
    Clear();
    bytes_.resize(total / 8);
    uint8_t *to = reinterpret_cast<uint8_t *>(bytes_.data());
    for (size_t i = 0; i < parts.size(); ++i) {
        const FramePart &part = parts[i];
        const int rows = PartRows(part, int(frame.height));
        const size_t rowBytes = size_t(PartRowBytes(part, int(frame.width)));
        for (int y = 0; y < rows; ++y) {
            std::memcpy(to + size_t(y) * strides[i],
                        frame.data[part.plane] + size_t(y) * frame.linesize[part.plane], rowBytes);
        }
        planes_.data[part.plane] = to;
        planes_.linesize[part.plane] = ptrdiff_t(strides[i]);
        to += strides[i] * size_t(rows);
    }
}

void FrameCopy::Clear() {
    planes_ = FramePlanes();
}

bool FrameHold::Follows(const obs_source_frame &frame) const {
    return frame.format == held_->format && frame.width == held_->width &&
           frame.height == held_->height && frame.timestamp > held_->timestamp &&
           frame.timestamp - held_->timestamp <= kLongestGapNs;
}

obs_source_frame *FrameHold::Take(obs_source_frame *frame, const Filter &filter,
                                  const Release &release) {
    if (held_ != nullptr && !Follows(*frame)) {
        ReleaseAll(release);
    }
    if (held_ == nullptr) {
        held_ = frame;
        return nullptr;
    }
    obs_source_frame *const out = held_;
    try {
        spare_.CopyFrom(*out); // out as it came: the next frame's frame before
    } catch (...) {
        ReleaseAll(release);
        throw;
    }
    const FramePlanes next = PlanesOf(*frame);
    FramesAround around;
    // Only with the frame two before: without it a blinking element's first two frames
    // would look like damage to the frames before and after.
    if (!twoBefore_.Empty()) {
        around.previous = &before_.Planes();
        around.next = &next;
        around.twoBefore = &twoBefore_.Planes();
    }
    filter(*out, around);
    std::swap(twoBefore_, before_);
    std::swap(before_, spare_);
    held_ = frame;
    return out;
}

void FrameHold::ReleaseAll(const Release &release) {
    if (held_ != nullptr) {
        release(held_);
        held_ = nullptr;
    }
    before_.Clear();
    twoBefore_.Clear();
}

} // namespace torvane::obs_filter
