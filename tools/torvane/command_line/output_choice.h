#pragma once
// The container and video codec for an output file, chosen from its extension.
#include <string>

struct OutputChoice {
    std::string extension;  // lower case, without the dot
    std::string muxer;      // FFmpeg's short name of the container
    std::string encoder;    // FFmpeg's name of the video encoder
    bool carriesRotation;   // whether the muxer writes the display matrix
};

// False for an extension not in the table.
bool ChooseOutput(const std::string &path, OutputChoice *choice);

// The table as help text, one line per extension.
std::string OutputTableText();
