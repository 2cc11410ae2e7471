#pragma once
// The video encoder of an output: set up from the input stream's properties (size, time
// base, aspect, colour tags, field order) before any frame is decoded, so a codec that
// cannot take the video is refused first. Converts frames only when the encoder cannot
// store their pixel format.
#include "encoded_packets.h"
#include "frame_converter.h"
#include "frames/av_handles.h"

#include <optional>
#include <string>

namespace torvane::video_tool {

struct VideoSource {
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE; // of the frames handed to Encode
    AVRational timeBase{0, 1}, frameRate{0, 1}, sampleAspect{0, 1};
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVChromaLocation chromaLocation = AVCHROMA_LOC_UNSPECIFIED;
    AVFieldOrder fieldOrder = AV_FIELD_UNKNOWN;
};

// The stream's properties, with format as the frames will have it.
VideoSource DescribeVideoSource(const AVStream &stream, const AVCodecContext &decoder,
                                AVPixelFormat format);

// The pixel format the encoder named stores frames of format in: format itself when it
// takes it, else the one it takes that loses least. AV_PIX_FMT_NONE for no such encoder.
AVPixelFormat EncoderStoredFormat(const std::string &encoderName, AVPixelFormat format);

class VideoEncoder {
  public:
    // Throws ToolError (kExitUnwritableOutput) when the encoder is unknown, or cannot take
    // this video in this container, and (kExitStoredWrongly) when a lossless encoder stores a
    // test picture of the video's size wrongly in every setting tried. It runs a thread per
    // core.
    // crf: asked for, refused by an encoder without a quality scale; defaultCrf where none
    // is asked for and the encoder has one.
    VideoEncoder(const std::string &encoderName, std::optional<int> crf, int defaultCrf,
                 const VideoSource &source, const AVOutputFormat &container);

    AVCodecContext *context() const { return context_.get(); }

    // Encodes one frame (nullptr: flush) and hands every packet made to sink.
    void Encode(const AVFrame *frame, const PacketSink &sink);

  private:
    void Drain(const PacketSink &sink);
    // A lossless encoder's first packet decoded back and compared with the frame it was
    // given; throws ToolError (kExitStoredWrongly) when they differ.
    void CheckFirstPacket(const AVPacket &packet);

    CodecContext context_;
    VideoSource source_;
    std::optional<FrameConverter> converter_; // only when the encoder stores another format
    Packet packet_;
    Frame firstSent_; // a copy of the first frame sent, until its packet is checked
    bool firstChecked_ = false;
};

} // namespace torvane::video_tool
