#include "encoded_packets.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

namespace torvane::video_tool {

void ReceivePackets(AVCodecContext *encoder, AVPacket *packet, const PacketSink &sink,
                    const std::string &what) {
    for (;;) {
        const int result = avcodec_receive_packet(encoder, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            throw ToolError(kExitFailed, what + " failed: " + AvErrorText(result));
        }
        sink(packet);
        av_packet_unref(packet);
    }
}

} // namespace torvane::video_tool
