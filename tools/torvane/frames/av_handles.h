#pragma once
// Owning handles for FFmpeg's objects, each freed by FFmpeg's own function.
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace torvane::video_tool {

struct InputContextFree {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct OutputContextFree {
    void operator()(AVFormatContext *context) const {
        if (context != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
struct CodecContextFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct CodecParametersFree {
    void operator()(AVCodecParameters *parameters) const { avcodec_parameters_free(&parameters); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScaleContextFree {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextFree>;
using OutputContext = std::unique_ptr<AVFormatContext, OutputContextFree>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using CodecParameters = std::unique_ptr<AVCodecParameters, CodecParametersFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using ScaleContext = std::unique_ptr<SwsContext, ScaleContextFree>;

// FFmpeg's text for one of its error codes.
std::string AvErrorText(int error);

// FFmpeg's name of a pixel format, "?" for one it has no name for.
const char *FormatName(AVPixelFormat format);

// Both throw ToolError (exit status kExitFailed) when memory runs out.
Frame NewFrame();
Packet NewPacket();

} // namespace torvane::video_tool
