#include "output_check.h"

#include "base/stop_signals.h"
#include "frames/av_handles.h"
#include "media/read_extent.h"

#include <algorithm>

namespace torvane::video_tool::batch {

bool VideoLooksComplete(const std::string &path) {
    AVFormatContext *opened = avformat_alloc_context();
    if (opened == nullptr) {
        return false;
    }
    opened->interrupt_callback = kStopInterrupt;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        return false; // freed by avformat_open_input
    }
    const InputContext input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return false;
    }
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        return false;
    }
    Packet packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    const AVStream &stream = *input->streams[video];
    const AVRational rate = stream.avg_frame_rate;
    const bool rateKnown = rate.num > 0 && rate.den > 0;
    // A packet whose container gives no duration of its own lasts a frame.
    const int64_t frame = rateKnown ? av_rescale_q(1, av_inv_q(rate), stream.time_base) : 0;
    ReadExtent extent;
    int64_t videoPackets = 0;
    int read = 0;
    while ((read = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index == video) {
            if (packet->duration <= 0) {
                packet->duration = frame;
            }
            extent.Saw(*packet, stream);
            ++videoPackets;
        }
        av_packet_unref(packet.get());
    }
    if (read != AVERROR_EOF || videoPackets == 0 || extent.FurthestEnd() == AV_NOPTS_VALUE) {
        return false;
    }
    if (input->duration_estimation_method != AVFMT_DURATION_FROM_STREAM || input->duration <= 0) {
        return true; // no duration stated: read to the end is all that can be told
    }
    const int64_t halfFrame = rateKnown ? av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q) / 2 : 0;
    // Time stamps in milliseconds in some containers: a little slack for their rounding.
    const int64_t slack = std::max<int64_t>(halfFrame, AV_TIME_BASE / 500);
    return extent.FurthestEnd() >= input->duration - slack;
}

} // namespace torvane::video_tool::batch
