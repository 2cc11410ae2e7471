#pragma once
// The command line of noise_demo.
#include "before_after_image.h"
#include "frame_size.h"

#include <cstdint>
#include <string>

struct NoiseDemoCommand {
    FrameSize size;
    std::string inputPath; // empty: standard input
    std::string outputPath;
    int16_t redThreshold = 0, greenThreshold = 0, blueThreshold = 0; // set to the defaults
    BeforeAfterLayout layout;
    bool showHelp = false;
};

// Fills `command` from argv[1..argc-1]; on a bad command line returns false with `error` set.
bool ParseNoiseDemoCommand(int argc, const char *const *argv, NoiseDemoCommand &command,
                           std::string &error);

extern const char kNoiseDemoUsage[];
