#pragma once
// The command line of inject_streaks.
#include "command_line/frame_size.h"
#include "line_noise.h"

#include <string>

namespace torvane::streaks {

struct InjectStreaksCommand {
    command_line::FrameSize size;
    std::string inputPath;  // empty: standard input
    std::string outputPath; // empty: standard output
    LineNoiseOptions noise;
    bool showHelp = false;
};

// Fills `command` from argv[1..argc-1] (the grammar of tool_command_line.h); on a bad
// command line returns false with `error` set.
bool ParseInjectStreaksCommand(int argc, const char *const *argv, InjectStreaksCommand &command,
                               std::string &error);

// The help text: usage and every option.
std::string InjectStreaksUsage();

} // namespace torvane::streaks
