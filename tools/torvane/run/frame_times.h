#pragma once
// The time stamp each decoded video frame is encoded with. The decoder's best guess of the
// frame's own time, so variable frame rates stay as they are; where there is none (raw
// elementary video) one frame after the frame before, by the frame rate; and where it lies
// before the frame before, one frame after that one too: encoders and muxers take no time
// stamps that go backwards. (A file remuxed from one without presentation times carries
// decode times as them: the frame the decoder hands back last then lies before the one
// ahead of it.) Two frames at one time, as a container's coarse time base makes of close
// ones, stay so.
#include "frames/av_handles.h"

#include <cstdint>

namespace torvane::video_tool {

class FrameTimes {
  public:
    // The video stream's time base, which the time stamps are in, and its frame rate
    // (25 when it gives none).
    FrameTimes(AVRational timeBase, AVRational frameRate);

    // The time stamp of the next frame handed back by the decoder.
    int64_t Next(const AVFrame &decoded);

    // How many frames' own time stamps were moved later, to after the frame before.
    int64_t moved() const { return moved_; }

  private:
    int64_t step_;
    int64_t last_ = AV_NOPTS_VALUE;
    int64_t moved_ = 0;
};

} // namespace torvane::video_tool
