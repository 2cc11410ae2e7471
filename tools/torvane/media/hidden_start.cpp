/*
 * Decides packet by packet what of a stream's hidden start goes into the copy, and notes what will
 * be played because of it. A stream's first packet fixes where its shown part begins, and hidden
 * packets are judged against that time. This state is kept per stream, so Keep must see the
 * packets once each and in the order read. For MP4 and QuickTime output nothing is left out.
 */
#include "hidden_start.h"

#include "base/messages.h"
#include "stream_mapping.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace torvane::video_tool {

namespace {

bool WritesEditLists(const AVOutputFormat &output) {
    return std::strcmp(output.name, "mp4") == 0 || std::strcmp(output.name, "mov") == 0;
}

// The samples a packet's side data says to skip at its start; 0 when it says none.
int64_t SkippedSamples(const AVPacket &packet) {
    size_t size = 0;
    const uint8_t *skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    // The count is the first four bytes, little-endian on any machine; shorter side data counts as
    // none.
    return skip != nullptr && size >= 4 ? int64_t(AV_RL32(skip)) : 0;
}

} // namespace

HiddenStart::HiddenStart(const AVFormatContext &input, const AVOutputFormat &output,
                         const std::string &extension)
    : input_(input), hides_(WritesEditLists(output)), extension_(extension),
      streams_(input.nb_streams) {}

bool HiddenStart::Keep(const AVPacket &packet) {
    // The streams are counted once, in the constructor: a packet of one that turns up later has no
    // entry and is kept.
    if (packet.stream_index < 0 || size_t(packet.stream_index) >= streams_.size()) {
        return true;
    }
    const AVStream &stream = *input_.streams[packet.stream_index];
    StreamStart &start = streams_[size_t(packet.stream_index)];
    const bool hidden = packet.flags & AV_PKT_FLAG_DISCARD;
    if (!start.seen) {
        start.seen = true;
        const int64_t skipped = SkippedSamples(packet);
        const int rate = stream.codecpar->sample_rate;
        // With packets of 1024 samples, a time base of 1/48000, a first packet at -2048 and 2048
        // samples to skip, shown is 0. The packet at -2048 ends at -1024 and is left out; the one
        // at -1024 ends at 0 and is kept, with 1024 samples (21 ms) in the note.
        if (hidden && skipped > 0 && rate > 0 && packet.pts != AV_NOPTS_VALUE) {
            start.shown = packet.pts + av_rescale_q(skipped, AVRational{1, rate}, stream.time_base);
        }
    }
    if (hides_ || (!hidden && start.written)) {
        return true;
    }
    if (hidden && (start.shown == AV_NOPTS_VALUE || packet.pts == AV_NOPTS_VALUE ||
                   packet.duration <= 0 || packet.pts + packet.duration < start.shown)) {
        start.leftOut = true;
        return false;
    }
    // The first packet written: what of it the edit list hid is played (in Matroska and NUT
    // before the picture; in AVI, whose video starts with its first frame, the audio is late
    // by as much).
    start.written = true;
    // shown is set only where the sample rate is positive, so the rate can serve as a divisor
    // here.
    if (start.shown != AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE && packet.pts < start.shown) {
        const int64_t ticks = start.shown - packet.pts;
        char amount[80];
        std::snprintf(amount, sizeof amount, "%lld samples (%.0f ms)",
                      static_cast<long long>(av_rescale_q(
                          ticks, stream.time_base, AVRational{1, stream.codecpar->sample_rate})),
                      1000.0 * double(ticks) * av_q2d(stream.time_base));
        const std::string text =
            "the ." + extension_ +
            " container cannot hide what the input's edit list hides at "
            "the start of " +
            StreamName(stream) + ": its first " + amount +
            (start.leftOut ? " are played, and the packets before them, which the decoder "
                             "needs to decode them as in the input, are left out"
                           : ", which the decoder needs, are played") +
            " (use .mp4 or .mov to hide them)";
        Note(text);
    }
    return true;
}

} // namespace torvane::video_tool
