/*
 * Builds the text of progress and timing lines from frame counts and seconds, printing nothing
 * itself. Both lines share the rate helper, which shows a dash when no time has passed, and the
 * progress line takes its remaining time from the duration formatter. The functions keep no state,
 * so they can be called in any order.
 */
#include "stream_report.h"

#include <cstdio>

namespace torvane::frame_host {

namespace {

std::string FramesPerSecond(int64_t frames, double seconds) {
    char text[32];
    if (seconds <= 0.0) {
        return "- frames/s";
    }
    std::snprintf(text, sizeof text, "%.1f frames/s", double(frames) / seconds);
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

} // namespace

std::string FormatDuration(double seconds) {
    // Rounding comes before the split, so 59.6 becomes 60 and prints as "1:00", not "0:60";
    // negative input counts as 0.
    const int64_t whole = seconds > 0.0 ? int64_t(seconds + 0.5) : 0;
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(whole / 3600),
                      int(whole / 60 % 60), int(whole % 60));
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", int(whole / 60), int(whole % 60));
    }
    return text;
}

std::string FormatProgressLine(int64_t framesDone, int64_t expectedFrames, double elapsedSeconds) {
    std::string line = std::to_string(framesDone);
    if (expectedFrames > 0) {
        line += " of " + std::to_string(expectedFrames);
    }
    line += " frames, " + FramesPerSecond(framesDone, elapsedSeconds);
    if (expectedFrames > 0 && framesDone > 0 && elapsedSeconds > 0.0) {
        // Assumes the average pace holds: 180 frames left after 120 in 2 s gives 3 s. Running past
        // the expected count leaves 0.
        const int64_t left = expectedFrames > framesDone ? expectedFrames - framesDone : 0;
        line += ", " + FormatDuration(double(left) * elapsedSeconds / double(framesDone)) + " left";
    }
    return line;
}

std::string FormatTimingLine(int64_t frames, double passSeconds, double streamSeconds) {
    return std::to_string(frames) + " frames; module pass " + Seconds(passSeconds) + ", " +
           FramesPerSecond(frames, passSeconds) + "; whole stream " + Seconds(streamSeconds) +
           ", " + FramesPerSecond(frames, streamSeconds);
}

} // namespace torvane::frame_host
