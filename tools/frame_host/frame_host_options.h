#pragma once
// The command line of the frame host.
#include "frame_geometry.h"

#include <cstdint>
#include <string>

namespace torvane::frame_host {

struct ThresholdOption {
    bool given = false;
    uint8_t value = 0;
};

struct FrameHostCommand {
    bool showHelp = false;
    std::string modulePath; // empty: VideoTorvane.prm beside the program

    bool streamFrames = false; // --size given
    FrameGeometry geometry;
    std::string inputPath;   // empty: standard input
    std::string outputPath;  // empty: standard output
    int64_t frameLimit = -1; // -1: every frame of the input
    bool progress = false;
    int64_t expectedFrames = 0; // 0: unknown; only for the progress line
    bool timePass = false;

    std::string settingsPath;     // load thresholds from this file
    std::string saveSettingsPath; // save the instance's thresholds here
    ThresholdOption red, green, blue;
    bool setup = false;
};

// Fills *command from argv[1..argc-1] (the grammar of tool_command_line.h); on a bad
// command line returns false with *error set.
bool ParseFrameHostCommand(int argc, const char *const *argv, FrameHostCommand *command,
                           std::string *error);

// The help text: usage, every option, the settings file format and the exit statuses.
std::string FrameHostUsage();

} // namespace torvane::frame_host
