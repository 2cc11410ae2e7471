/*
 * Draws a progress line on standard error and rewrites it in place. FrameDone counts frames and
 * redraws at most every 250 ms; Finish draws the closing line with the elapsed time. Draw sets a
 * shared flag that tells ClearProgressLine a line is still open, so other output can end it first.
 */
#include "progress.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

bool gBarOnScreen = false;

std::string Clock(double seconds) {
    // Rounds to the nearest second: 59.5 becomes 60 and prints as 1:00.
    const long total = long(seconds + 0.5);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    }
    return text;
}

} // namespace

Progress::Progress(int64_t expectedFrames, bool enabled, const char *unit)
    : expected_(expectedFrames), enabled_(enabled && isatty(STDERR_FILENO) == 1), unit_(unit),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

Progress::~Progress() {
    ClearProgressLine();
}

void Progress::FrameDone() {
    ++done_;
    if (done_ > expected_) {
        expected_ = 0; // the container's count was wrong: no total is better than a false one
    }
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ >= std::chrono::milliseconds(250)) {
        lastDraw_ = now;
        Draw(false);
    }
}

void Progress::Finish() {
    // The last line tells the frames that were there, whatever the container said.
    if (expected_ > 0) {
        // A count that fell short still ends with a full bar: 90 of an expected 100 shows 90/90.
        expected_ = done_;
    }
    if (enabled_) {
        Draw(true);
        // Resets the flag, so the destructor adds no second newline.
        ClearProgressLine();
    }
}

void Progress::Draw(bool last) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0 ? double(done_) / seconds : 0;
    std::string line;
    if (expected_ > 0) {
        const int64_t shown = done_ < expected_ ? done_ : expected_;
        constexpr int kWidth = 30;
        // Multiplies before the integer division: 50 of 200 gives 1500 / 200, so 7 of 30 cells.
        const int filled = int(shown * kWidth / expected_);
        line = "[" + std::string(size_t(filled), '#') + std::string(size_t(kWidth - filled), '.') +
               "] " + std::to_string(done_) + "/" + std::to_string(expected_) + " " + unit_;
    } else {
        line = std::to_string(done_) + " " + unit_;
    }
    const std::string perSecond = std::string(unit_) == "frames" ? "fps" : unit_ + std::string("/s");
    char rate[48];
    std::snprintf(rate, sizeof rate, "  %.1f %s", fps, perSecond.c_str());
    line += rate;
    // With 150 frames left at 25 fps this shows 0:06 left.
    if (expected_ > done_ && fps > 0 && !last) {
        line += "  " + Clock(double(expected_ - done_) / fps) + " left";
    } else if (last) {
        line += "  " + Clock(seconds);
    }
    // The escape erases what a longer earlier line left behind.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    gBarOnScreen = true;
}

void ClearProgressLine() {
    if (gBarOnScreen) {
        std::fputs("\n", stderr);
        gBarOnScreen = false;
    }
}

} // namespace torvane::video_tool
