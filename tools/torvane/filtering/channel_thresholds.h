#pragma once
// Each plane's threshold: the one asked for its role, else its role's default, in 8-bit units
// (scaled to the plane's depth by filter_rule/sample_roles.h's ScaledThreshold).
#include "frame_layout.h"
#include "options/tool_options.h"

namespace torvane::video_tool {

// 8-bit units; 0 for alpha, which is never filtered.
int ThresholdFor(SampleRole role, const ThresholdOptions &options);

// Throws ToolError (kExitBadOptions) when thresholds were given for the other family than
// the video's (--red on YUV, --luma on RGB).
void CheckThresholdsFit(const ThresholdOptions &options, const FrameLayout &layout);

} // namespace torvane::video_tool
