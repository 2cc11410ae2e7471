#pragma once
// The progress bar on a terminal: frames done (of the count the container gives, when it
// gives one), frames per second and time left (or the same of another unit, such as the
// files of a batch), redrawn a few times a second. A count that
// proves wrong is dropped midway (more frames) or set right on the last line (fewer).
#include <chrono>
#include <cstdint>

namespace torvane::video_tool {

class Progress {
  public:
    // Draws only when enabled and standard error is a terminal.
    Progress(int64_t expectedFrames, bool enabled, const char *unit = "frames");
    ~Progress();
    void FrameDone();
    void Finish();

  private:
    void Draw(bool last);

    int64_t expected_;
    int64_t done_ = 0;
    bool enabled_;
    const char *unit_;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

// Ends a drawn bar's line so that a message can follow on a line of its own.
void ClearProgressLine();

} // namespace torvane::video_tool
