#pragma once
// The input: its container, its video stream and that stream's decoder.
#include "av_handles.h"

#include <string>

namespace torvane::video_tool {

class InputFile {
  public:
    // Throws ToolError: kExitUnreadableInput, kExitNoVideo, kExitUnsupportedFormat,
    // kExitNoFrames, or kExitFailed when the decoder cannot be set up (out of memory).
    explicit InputFile(const std::string &path);

    AVFormatContext *context() const { return context_.get(); }
    AVStream *videoStream() const { return context_->streams[videoIndex_]; }
    int videoIndex() const { return videoIndex_; }
    AVCodecContext *decoder() const { return decoder_.get(); }

    // The frame count the container states, else one estimated from its duration and
    // frame rate, else 0.
    int64_t ExpectedFrames() const;

    // The next packet of any stream; false at the end of the file.
    bool ReadPacket(AVPacket *packet);

  private:
    InputContext context_;
    CodecContext decoder_;
    int videoIndex_ = -1;
};

} // namespace torvane::video_tool
