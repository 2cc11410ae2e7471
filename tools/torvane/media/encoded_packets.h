#pragma once
// The packets an encoder has ready, handed on one by one: what the video and the audio
// encoders share.
#include "frames/av_handles.h"

#include <functional>
#include <string>

namespace torvane::video_tool {

using PacketSink = std::function<void(AVPacket *)>;

// Hands each packet encoder has ready to sink (through packet, unreferenced after each), until
// it needs more frames or has ended; throws ToolError (kExitFailed) "WHAT failed: ..." on error.
void ReceivePackets(AVCodecContext *encoder, AVPacket *packet, const PacketSink &sink,
                    const std::string &what);

} // namespace torvane::video_tool
