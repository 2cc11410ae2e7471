/*
 * Gives callers FFmpeg's texts without null pointers, and new frames and packets that are never
 * empty, since a failed allocation throws instead.
 */
#include "av_handles.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

std::string AvErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror writes a generic text even for a code it does not know, so its result needs no
    // check.
    av_strerror(error, text, sizeof text);
    return text;
}

const char *FormatName(AVPixelFormat format) {
    const char *name = av_get_pix_fmt_name(format);
    return name != nullptr ? name : "?";
}

Frame NewFrame() {
    Frame frame(av_frame_alloc());
    if (!frame) {
        throw ToolError(kExitFailed, "out of memory");
    }
    return frame;
}

Packet NewPacket() {
    Packet packet(av_packet_alloc());
    if (!packet) {
        throw ToolError(kExitFailed, "out of memory");
    }
    return packet;
}

} // namespace torvane::video_tool
