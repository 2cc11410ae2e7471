// The progress and timing lines.
#include "frame_host/stream_report.h"

#include <gtest/gtest.h>

using namespace torvane::frame_host;

namespace {

TEST(StreamReport, ProgressShowsFramesRateAndTimeLeft) {
    // 120 frames in 2 s is 60 a second, so the remaining 180 take 3 s; 99990 frames at 10 a second
    // take 9999 s, or 2:46:39. A total of 0 means no total and no time left, and an overrun shows
    // 0:00.
    EXPECT_EQ(FormatProgressLine(120, 300, 2.0), "120 of 300 frames, 60.0 frames/s, 0:03 left");
    EXPECT_EQ(FormatProgressLine(120, 0, 2.0), "120 frames, 60.0 frames/s");
    EXPECT_EQ(FormatProgressLine(0, 300, 0.0), "0 of 300 frames, - frames/s");
    EXPECT_EQ(FormatProgressLine(10, 100000, 1.0),
              "10 of 100000 frames, 10.0 frames/s, 2:46:39 left");
    EXPECT_EQ(FormatProgressLine(310, 300, 2.0), "310 of 300 frames, 155.0 frames/s, 0:00 left");
}

TEST(StreamReport, TimingGivesBothRates) {
    // 300 / 0.5 = 600 and 300 / 0.6 = 500.
    EXPECT_EQ(FormatTimingLine(300, 0.5, 0.6),
              "300 frames; module pass 0.500 s, 600.0 frames/s; whole stream 0.600 s, "
              "500.0 frames/s");
}

} // namespace
