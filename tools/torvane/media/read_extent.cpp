#include "read_extent.h"

#include <algorithm>

namespace torvane::video_tool {

void ReadExtent::Saw(const AVPacket &packet, const AVStream &stream) {
    int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE) {
        return;
    }
    if (packet.duration > 0) {
        time += packet.duration;
    }
    const int64_t end = av_rescale_q(time, stream.time_base, AV_TIME_BASE_Q);
    furthestEnd_ = furthestEnd_ == AV_NOPTS_VALUE ? end : std::max(furthestEnd_, end);
}

bool ReadExtent::EndedEarly(const AVFormatContext &input, const AVStream &video,
                            double *readSeconds, double *statedSeconds) const {
    if (input.duration_estimation_method != AVFMT_DURATION_FROM_STREAM || input.duration <= 0 ||
        furthestEnd_ == AV_NOPTS_VALUE) {
        return false;
    }
    const AVRational rate = video.avg_frame_rate;
    const int64_t frame = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q)
                                                       : 0;
    const int64_t slack = std::max<int64_t>(2 * frame, AV_TIME_BASE / 10);
    // Some containers count their duration from time 0, others from their first time stamp:
    // read up to a time before the duration, the input falls short either way.
    *readSeconds = double(furthestEnd_) / AV_TIME_BASE;
    *statedSeconds = double(input.duration) / AV_TIME_BASE;
    return furthestEnd_ < input.duration - slack;
}

} // namespace torvane::video_tool
