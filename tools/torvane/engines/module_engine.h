#pragma once
// The module back end: BGRA frames through the real module by frame_host.exe under Wine,
// a child process fed and read through pipes, a few frames in flight so that both sides
// keep working.
#include "engines/filter_engine.h"
#include "options/tool_options.h"

#include <memory>

namespace torvane::video_tool {

// Finds frame_host.exe, makes the Wine prefix if needed and starts frame_host with every
// threshold given. Throws ToolError (kExitModuleBackend, kExitUnsupportedFormat).
std::unique_ptr<FilterBackend> MakeModuleBackend(const ToolOptions &options, int width, int height,
                                              bool byField);

} // namespace torvane::video_tool
