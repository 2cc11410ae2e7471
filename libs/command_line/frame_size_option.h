#pragma once
// A frame size option, "WxH", for a CLI11 command line.
#include "frame_size.h"

#include <CLI/CLI.hpp>

#include <string>

namespace torvane::command_line {

// The option `name` taking "WxH" (ParseFrameSize) into `size`.
CLI::Option *AddFrameSizeOption(CLI::App &app, const std::string &name, FrameSize &size,
                                const std::string &help);

} // namespace torvane::command_line
