#pragma once
// The frames the filter holds for the repair mode's frames around, as OBS's own delay
// filters hold theirs: an asynchronous filter may keep the frame OBS gives it and pass on an
// earlier one. Each frame is held until the next one is in, then filtered with the frame
// before it, the one after and the frame two before it (what recurs two frames away is
// picture, not damage), and passed on: one frame of latency, time stamps and order kept.
// The frames before are unfiltered copies (what is passed on is filtered in place and goes
// back to OBS). The first two frames after a start, with no frame two before, are repaired
// spatially. A frame of another format or size than the held one, or a time stamp that goes
// back or jumps ahead (a source that restarts), releases what is held and starts again.
#include "frame_filter.h"

#include <obs.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace torvane::obs_filter {

// An unfiltered copy of a frame's planes, those the filter reads.
class FrameCopy {
  public:
    // May throw std::bad_alloc, the copy then empty.
    void CopyFrom(const obs_source_frame &frame);
    void Clear();
    bool Empty() const { return planes_.data[0] == nullptr; }
    const FramePlanes &Planes() const { return planes_; }

  private:
    std::vector<uint64_t> bytes_; // 8-byte elements: rows of 16-bit samples stay aligned
    FramePlanes planes_;
};

class FrameHold {
  public:
    // Gives a frame back to OBS (obs_source_release_frame on the filter's parent).
    using Release = std::function<void(obs_source_frame *)>;
    // Filters a frame in place with the frames around it.
    using Filter = std::function<void(obs_source_frame &, const FramesAround &)>;

    // Holds `frame` and returns the one held before it, filtered; nullptr while there was
    // none (the first frame, or the first after a restart). May throw std::bad_alloc, with
    // nothing held: `frame` is then returned as it came.
    obs_source_frame *Take(obs_source_frame *frame, const Filter &filter, const Release &release);
    // Releases the held frame, if any, and forgets the frames before it.
    void ReleaseAll(const Release &release);
    bool Holding() const { return held_ != nullptr; }

  private:
    bool Follows(const obs_source_frame &frame) const;

    obs_source_frame *held_ = nullptr;
    FrameCopy before_;    // the frame before the held one
    FrameCopy twoBefore_; // and the one before that
    FrameCopy spare_;     // the next copy's buffers
};

} // namespace torvane::obs_filter
