#pragma once
// The lines the host prints about a stream: progress while it runs, timing at the end.
#include <cstdint>
#include <string>

namespace torvane::frame_host {

// "120 of 300 frames, 58.2 frames/s, 0:03 left"; without an expected count only the
// frames and the rate.
std::string FormatProgressLine(int64_t framesDone, int64_t expectedFrames, double elapsedSeconds);

// "300 frames; module pass 0.512 s, 586.0 frames/s; whole stream 0.540 s, 555.6 frames/s"
std::string FormatTimingLine(int64_t frames, double passSeconds, double streamSeconds);

// Minutes and seconds ("3:07"), or hours too ("1:02:03").
std::string FormatDuration(double seconds);

} // namespace torvane::frame_host
