#include "timeline_joins.h"

#include <algorithm>

namespace torvane::video_tool {

namespace {

constexpr int64_t kBackwardsJoin = AV_TIME_BASE / 10;
constexpr int64_t kFarJoin = 10 * int64_t(AV_TIME_BASE);

void Shift(AVPacket *packet, int64_t by, AVRational timeBase) {
    const int64_t ticks = av_rescale_q(by, AV_TIME_BASE_Q, timeBase);
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts += ticks;
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts += ticks;
    }
}

} // namespace

TimelineJoins::TimelineJoins(const AVFormatContext &input)
    : input_(input), mayJump_(input.iformat->flags & AVFMT_TS_DISCONT),
      streams_(input.nb_streams) {}

void TimelineJoins::Mend(AVPacket *packet) {
    if (!mayJump_ || packet->stream_index < 0 || size_t(packet->stream_index) >= streams_.size()) {
        return;
    }
    const AVStream &stream = *input_.streams[packet->stream_index];
    Shift(packet, offset_, stream.time_base);
    const AVMediaType type = stream.codecpar->codec_type;
    if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
        packet->dts == AV_NOPTS_VALUE) {
        return;
    }
    StreamTimes &times = streams_[size_t(packet->stream_index)];
    int64_t dts = av_rescale_q(packet->dts, stream.time_base, AV_TIME_BASE_Q);
    if (times.next != AV_NOPTS_VALUE) {
        const int64_t jump = dts - times.next;
        if (jump < -kFarJoin || jump > kFarJoin || dts + kBackwardsJoin < times.last) {
            offset_ -= jump;
            Shift(packet, -jump, stream.time_base);
            dts -= jump;
        }
    }
    times.last = std::max(times.last == AV_NOPTS_VALUE ? dts : times.last, dts);
    times.next = dts + (packet->duration > 0
                            ? av_rescale_q(packet->duration, stream.time_base, AV_TIME_BASE_Q)
                            : 0);
}

} // namespace torvane::video_tool
