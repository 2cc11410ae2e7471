#pragma once
// One whole run: IN decoded, its video filtered, OUT encoded and muxed with everything
// else of IN, under a temporary name until it is complete.
#include "options/tool_options.h"

namespace torvane::video_tool {

// Throws ToolError for every failure, with the exit status for its kind.
void Transcode(const ToolOptions &options);

} // namespace torvane::video_tool
