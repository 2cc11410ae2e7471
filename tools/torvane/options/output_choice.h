#pragma once
// The container and video codec for an output file, chosen from its extension.
#include <string>

namespace torvane::video_tool {

struct OutputChoice {
    std::string extension; // lower case, without the dot
    std::string muxer;     // FFmpeg's short name of the container
    std::string encoder;   // FFmpeg's name of the video encoder
    // What the container stores of the video's properties (in this FFmpeg); what it does
    // not, a codec may still carry in its own bitstream.
    bool carriesRotation;   // the display matrix
    bool carriesColourTags; // matrix, primaries, transfer; and HDR10's mastering metadata
    bool carriesRange;      // limited or full range
    bool carriesFieldOrder;
    bool carriesChromaSiting; // where chroma samples lie against luma
    bool carriesChapters;
    bool streams; // can be written front to back, into a pipe
    // The quality an encoder with a quality scale (libx264, or one --codec names) is given
    // where --crf is not; FFV1 has none.
    int defaultCrf;
};

// False for an extension not in the table.
bool ChooseOutput(const std::string &path, OutputChoice *choice);

// The table as help text, one line per extension.
std::string OutputTableText();

} // namespace torvane::video_tool
