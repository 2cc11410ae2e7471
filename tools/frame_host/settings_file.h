#pragma once
// The settings file: the three thresholds of one filter instance as a small text file,
// kept beside a project the way the editor keeps the instance's settings block.
//
//   # comment lines and blank lines are ignored
//   VideoTorvaneSettings=1
//   red=24
//   green=24
//   blue=32
//
// Each key exactly once, values decimal 0..255, LF or CRLF line ends, at most 4 KiB.
#include <cstdint>
#include <string>

namespace torvane::frame_host {

struct ThresholdSet {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

constexpr size_t kMaxSettingsFileBytes = 4096;

// On failure *error names the line and what is wrong with it.
bool ParseSettingsText(const std::string &text, ThresholdSet *thresholds, std::string *error);
std::string FormatSettingsText(const ThresholdSet &thresholds);

bool ReadSettingsFile(const std::string &path, ThresholdSet *thresholds, std::string *error);
bool WriteSettingsFile(const std::string &path, const ThresholdSet &thresholds, std::string *error);

} // namespace torvane::frame_host
