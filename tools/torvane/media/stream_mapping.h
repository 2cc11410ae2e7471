#pragma once
// Which input streams go into the output and how: the filtered video through its encoder,
// every other stream the container can hold copied packet for packet, audio it cannot hold
// encoded again to a codec it takes (unless --audio says otherwise); with the file's
// chapters and metadata, and each stream's metadata, disposition and side data (rotation).
// A cover picture stays a cover where the container keeps one (MP4's cover, a Matroska
// attachment). One video stream is cleaned: cleaning another would take a decoder, filter
// and encoder of its own, with thresholds for its own size and format, so any other video
// stream is copied as it is, and named. What the output cannot carry is named once, here,
// before any work.
#include "audio_transcoder.h"
#include "frames/av_handles.h"
#include "options/output_choice.h"
#include "options/tool_options.h"
#include "output_file.h"

#include <memory>
#include <string>
#include <vector>

namespace torvane::video_tool {

struct StreamMap {
    std::vector<int> outputOf; // per input stream: its output stream, or -1 when left out
    int videoOutput = -1;
    // per input stream: what encodes it again for its output stream, or nullptr to copy it
    std::vector<std::unique_ptr<AudioTranscoder>> transcoderOf;
};

// "audio stream 1 (aac)": a stream as the notes name it.
std::string StreamName(const AVStream &stream);

StreamMap MapStreams(const AVFormatContext &input, int videoIndex, const AVCodecContext &encoder,
                     const OutputChoice &choice, AudioChoice audio, OutputFile *output);

// The filtered video alone (for --mask), its losses named already for the main output.
void AddVideoOnly(const AVStream &inputVideo, const AVCodecContext &encoder, OutputFile *output);

} // namespace torvane::video_tool
