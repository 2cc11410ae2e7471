#pragma once
// An output container: its streams, its header written before any frame is decoded, and
// packets interleaved into it.
#include "frames/av_handles.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // Writes a packet whose time stamps are in sourceTimeBase to the output stream, its
    // decode time moved where it is not after the stream's last.
    void Write(AVPacket *packet, AVRational sourceTimeBase, int outputStream);
    void Finish();

    // How many packets had their time stamps moved to keep decode times rising.
    int64_t reordered() const { return reordered_; }

  private:
    void KeepDecodeTimesRising(AVPacket *packet, int outputStream);

    std::string path_;
    OutputContext context_;
    std::vector<int64_t> lastDts_; // per output stream
    int64_t reordered_ = 0;
};

} // namespace torvane::video_tool
