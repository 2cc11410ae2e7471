#pragma once
// Frames for the OBS filter's test: each format's planes as OBS lays them out, filled with
// a gradient, mild noise and one-row streaks; and the native library applied to them
// directly, the result the filter must give.
#include <media-io/video-io.h>

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::obs_filter_test {

struct PlaneSize {
    int rowBytes;
    int rows;
};

// The planes of a width x height frame in `format` (those of every format the test uses).
std::vector<PlaneSize> PlaneSizes(video_format format, int width, int height);

struct TestFrame {
    video_format format = VIDEO_FORMAT_NONE;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> planes; // rows back to back, rowBytes each
};

TestFrame StreakyFrame(video_format format, int width, int height, uint64_t seed);

// A still picture with nothing for the filter to take: levels that climb slowly down the
// rows and saw across the columns.
TestFrame StillFrame(video_format format, int width, int height);
// Adds `levels` (8-bit, scaled on 16-bit samples) to frame rows first to first + rows - 1,
// over the middle of each row (an eighth of the width in from either side), in every plane
// at the rows that cover them; alpha stays.
void AddBand(TestFrame &frame, int first, int rows, int levels);
// The largest difference between two frames of one format and size, in 8-bit levels.
int LargestDifference(const TestFrame &a, const TestFrame &b);

// The settings the reference takes: the filter's keys (obs/filter_settings.h) by value.
struct ReferenceSettings {
    std::string mode = "repair";
    int luma = 24, chroma = 16, red = 24, green = 24, blue = 32;
    bool byField = false;
};

// `frame` through the native library, each plane as the format's samples are.
TestFrame EngineApplied(const TestFrame &frame, const ReferenceSettings &settings);

} // namespace torvane::obs_filter_test
