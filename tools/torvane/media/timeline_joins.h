#pragma once
// Joins in a timeline: MPEG transport and program streams (containers whose time stamps
// may jump) are often two recordings one after the other, with time stamps that start
// again at the join. As FFmpeg's own transcoding does, a jump in a stream's time stamps
// (back by more than a tenth of a second, or either way by more than ten seconds) is
// taken for such a join: that packet and every later one, of every stream, is shifted so
// the timeline goes on, and audio and video stay together.
#include "frames/av_handles.h"

#include <cstdint>
#include <vector>

namespace torvane::video_tool {

class TimelineJoins {
  public:
    explicit TimelineJoins(const AVFormatContext &input);

    // Shifts a packet just read by the joins found so far, and by its own when it is one.
    void Mend(AVPacket *packet);

  private:
    struct StreamTimes {
        int64_t last = AV_NOPTS_VALUE; // the last decode time, in AV_TIME_BASE units
        int64_t next = AV_NOPTS_VALUE; // where the next packet was due
    };

    const AVFormatContext &input_;
    bool mayJump_;
    int64_t offset_ = 0; // in AV_TIME_BASE units
    std::vector<StreamTimes> streams_;
};

} // namespace torvane::video_tool
