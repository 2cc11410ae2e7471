#pragma once
// The module engine: BGRA frames through the real module by frame_host.exe under Wine,
// a child process fed and read through pipes, a few frames in flight so that both sides
// keep working.
#include "engines/filter_engine.h"
#include "options/tool_options.h"

#include <memory>

namespace torvane::video_tool {

// Finds frame_host.exe, makes the Wine prefix if needed and starts frame_host with every
// threshold given. Throws ToolError (kExitModuleEngine, kExitUnsupportedFormat).
std::unique_ptr<FilterEngine> MakeModuleEngine(const ToolOptions &options, int width, int height,
                                              bool byField);

} // namespace torvane::video_tool
