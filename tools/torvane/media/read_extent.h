#pragma once
// How far the packets read of an input reach, against the duration its container states:
// a file cut short (a copy broken off, a recording stopped by a full disk) still opens, and
// its demuxer just meets the end of the file sooner.
#include "frames/av_handles.h"

#include <cstdint>

namespace torvane::video_tool {

class ReadExtent {
  public:
    // A packet read of the stream.
    void Saw(const AVPacket &packet, const AVStream &stream);

    // Whether the packets read end more than two frames of video (and at least a tenth of a
    // second) before the duration the container states. Only a duration written in the
    // file counts: one estimated from the last time stamps or the bit rate was taken from
    // what is there. readSeconds is the time the packets reach, statedSeconds the duration.
    bool EndedEarly(const AVFormatContext &input, const AVStream &video, double *readSeconds,
                    double *statedSeconds) const;

    // The furthest time the packets read reach, in AV_TIME_BASE units; AV_NOPTS_VALUE when
    // none had a time stamp.
    int64_t FurthestEnd() const { return furthestEnd_; }

  private:
    int64_t furthestEnd_ = AV_NOPTS_VALUE; // in AV_TIME_BASE units
};

} // namespace torvane::video_tool
