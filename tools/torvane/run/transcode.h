#pragma once
// One whole run: IN decoded, its video filtered, OUT encoded and muxed with everything
// else of IN, under a temporary name until it is complete.
#include "options/tool_options.h"

#include <cstdint>

namespace torvane::video_tool {

// What a run did, for a caller that keeps account of many runs (torvane batch).
struct RunSummary {
    int64_t frames = 0;
    int64_t samplesReplaced = 0, samplesFiltered = 0; // counted only when asked for
};

// Throws ToolError for every failure, with the exit status for its kind. With summary, fills
// it in, counting the replaced samples too, before the output is committed (so also when
// the input ended early).
void Transcode(const ToolOptions &options, RunSummary *summary = nullptr);

} // namespace torvane::video_tool
