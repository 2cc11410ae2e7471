#pragma once
// An output container: its streams, its header written before any frame is decoded, and
// packets interleaved into it.
#include "av_handles.h"

#include <string>

namespace torvane::video_tool {

// Whether a container takes a stream of these parameters: a header with it alone is written
// to memory, since the muxers' own tables of codecs are incomplete (QuickTime and FFV1).
// metadata: the stream's tags, which some streams need (an attachment's file name).
bool ContainerHolds(const AVOutputFormat &container, const AVCodecParameters &parameters,
                    AVRational timeBase, const AVDictionary *metadata = nullptr);

class OutputFile {
  public:
    // Throws ToolError (kExitUnwritableOutput) for a muxer FFmpeg lacks.
    OutputFile(const std::string &path, const std::string &muxer);

    AVFormatContext *context() const { return context_.get(); }
    const AVOutputFormat &format() const { return *context_->oformat; }
    AVStream *AddStream();

    // Opens the file and writes the header; throws ToolError (kExitUnwritableOutput).
    void Open();
    // Writes a packet whose time stamps are in sourceTimeBase to the output stream.
    void Write(AVPacket *packet, AVRational sourceTimeBase, int outputStream);
    void Finish();

  private:
    std::string path_;
    OutputContext context_;
};

} // namespace torvane::video_tool
