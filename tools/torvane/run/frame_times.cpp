#include "frame_times.h"

#include <algorithm>

namespace torvane::video_tool {

FrameTimes::FrameTimes(AVRational timeBase, AVRational frameRate) {
    const AVRational rate = frameRate.num > 0 && frameRate.den > 0 ? frameRate : AVRational{25, 1};
    step_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase));
}

int64_t FrameTimes::Next(const AVFrame &decoded) {
    int64_t time = decoded.best_effort_timestamp;
    if (time == AV_NOPTS_VALUE) {
        time = last_ == AV_NOPTS_VALUE ? 0 : last_ + step_;
    } else if (last_ != AV_NOPTS_VALUE && time < last_) {
        time = last_ + step_;
        ++moved_;
    }
    last_ = time;
    return time;
}

} // namespace torvane::video_tool
