#pragma once
// The input: its container, its video stream and that stream's decoder, and the first
// frame decoded ahead (for what only frames tell: field flags, HDR side data).
#include "frames/av_handles.h"
#include "read_extent.h"
#include "timeline_joins.h"

#include <deque>
#include <optional>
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

    // The frame count the container states, or one from its duration and frame rate (not
    // one estimated from the bit rate); when it gives both, the count only when they agree;
    // else 0, for not known.
    int64_t ExpectedFrames() const;

    // The first video frame, decoded ahead by a decoder of its own before any work; nullptr
    // when none decoded from the first packets. Its packets are read again by ReadPacket.
    const AVFrame *FirstFrame() const { return firstFrame_.get(); }

    // The next packet of any stream, also those the container's edit list hides (flagged
    // AV_PKT_FLAG_DISCARD, which decoders read and play nothing of); false at the end.
    bool ReadPacket(AVPacket *packet);

    // After the last packet: whether the packets read end short of the duration the
    // container states (see ReadExtent), with both in seconds.
    bool EndedEarly(double *readSeconds, double *statedSeconds) const {
        return extent_.EndedEarly(*context_, *videoStream(), readSeconds, statedSeconds);
    }

  private:
    bool ReadAnyPacket(AVPacket *packet);
    void DecodeFirstFrame(const AVCodec &codec);

    InputContext context_;
    CodecContext decoder_;
    int videoIndex_ = -1;
    Frame firstFrame_;
    std::deque<Packet> readAhead_; // read for the first frame, not yet handed out
    ReadExtent extent_;            // of the packets handed out
    std::optional<TimelineJoins> joins_;
};

} // namespace torvane::video_tool
