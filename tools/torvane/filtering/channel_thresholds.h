#pragma once
// Each plane's threshold: the one asked for its role, else the default, in 8-bit units,
// and scaled to the plane's depth.
#include "frame_layout.h"
#include "options/tool_options.h"

namespace torvane::video_tool {

// 8-bit units; 0 for alpha, which is never filtered.
int ThresholdFor(SampleRole role, const ThresholdOptions &options);

// The 8-bit threshold in units of a bitDepth-bit sample: one step of 8 bits is
// 2^(bitDepth - 8) steps there.
int ScaledThreshold(int threshold8, int bitDepth);

// Throws ToolError (kExitBadOptions) when thresholds were given for the other family than
// the video's (--red on YUV, --luma on RGB).
void CheckThresholdsFit(const ThresholdOptions &options, const FrameLayout &layout);

} // namespace torvane::video_tool
