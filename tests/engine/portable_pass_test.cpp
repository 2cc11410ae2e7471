// The portable pass against the rule: worked example, spike cases, thresholds, window
// edges, and a randomized comparison with a plain row-by-row evaluation. What both passes
// share is tested over both in frame_passes_test.cpp.
#include "module/engine/frame_pass.h"
#include "module/engine/spike_test.h"
#include "module/engine/thresholded_mean.h"
#include "run_pass.h"
#include "support/reference_filter.h"
#include "support/test_frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TestFrame RunPortable(const TestFrame &src, int red, int green, int blue) {
    return RunPass(FilterFramePortable, src, {blue, green, red});
}

std::vector<uint8_t> Column(const TestFrame &frame, int channel, int32_t x = 0) {
    std::vector<uint8_t> values;
    for (int32_t y = 0; y < frame.height; ++y) {
        values.push_back(frame.Sample(x, y, channel));
    }
    return values;
}

TEST(PortablePass, WorkedExampleInAllChannelsKeepsAlpha) {
    const TestFrame src =
        GreyColumn({100, 104, 100, 98, 140, 101, 103, 96, 112, 126, 110, 93, 100});
    const TestFrame dst = RunPortable(src, 10, 10, 10);
    const std::vector<uint8_t> written = {100, 102, 100, 100, 140, 100, 102,
                                          100, 112, 126, 110, 97,  100};
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(Column(dst, channel), written) << "channel byte " << channel;
    }
    EXPECT_EQ(Column(dst, 3), Column(src, 3));
}

struct SpikeCase {
    uint8_t farAbove, nearAbove, centre, nearBelow, farBelow;
    bool fires;
};

TEST(SpikeTest, Cases) {
    const SpikeCase cases[] = {
        {10, 20, 30, 25, 20, false}, // falls away on both sides
        {10, 20, 30, 25, 25, true},  // far below equals near below
        {20, 20, 30, 25, 20, true},  // far above equals near above
        {10, 20, 15, 25, 30, true},  // dip; above it the column falls back
        {30, 20, 10, 25, 30, false}, // dip rising on both sides
        {0, 20, 20, 10, 0, false},   // centre equals near above
        {0, 10, 20, 20, 0, false},   // centre equals near below
        {255, 30, 30, 40, 255, false}, {0, 0, 255, 0, 0, true}, {255, 255, 0, 255, 255, true},
    };
    for (const SpikeCase &c : cases) {
        EXPECT_EQ(IsVerticalSpike(c.farAbove, c.nearAbove, c.centre, c.nearBelow, c.farBelow),
                  c.fires)
            << int(c.farAbove) << "," << int(c.nearAbove) << "," << int(c.centre) << ","
            << int(c.nearBelow) << "," << int(c.farBelow);
    }
}

TEST(SpikeTest, RowOneUsesRowZeroTwice) {
    // 100, 104, 100, 98: row 1's far and near above are both row 0, so it fires as a peak.
    const TestFrame dst = RunPortable(GreyColumn({100, 104, 100, 98}), 255, 255, 255);
    EXPECT_EQ(dst.Sample(0, 1, 2), (100 + 104 + 100 + 1) / 3);
}

TEST(ThresholdedMean, ThresholdsAndRounding) {
    const TestFrame window = GreyColumn({10, 10, 11, 11});
    const uint32_t *top = window.pixels.data();
    EXPECT_EQ(ThresholdedMeanRed(top, 1, 4, 10, 255), 11); // 10.5 rounds up
    EXPECT_EQ(ThresholdedMeanGreen(top, 1, 3, 10, 255), 10);
    EXPECT_EQ(ThresholdedMeanBlue(top, 1, 4, 11, 0), 11);  // only samples equal to centre
    EXPECT_EQ(ThresholdedMeanRed(top, 1, 4, 10, -1), 10);  // counts nothing
    EXPECT_EQ(ThresholdedMeanRed(top, 1, 0, 77, 255), 77); // empty window
    // The instances differ only in the byte they read.
    const TestFrame mixed(1, 1, 1);
    TestFrame one = mixed;
    one.At(0, 0) = MakePixel(200, 100, 50, 7);
    EXPECT_EQ(ThresholdedMeanRed(one.pixels.data(), 1, 1, 200, 0), 200);
    EXPECT_EQ(ThresholdedMeanGreen(one.pixels.data(), 1, 1, 100, 0), 100);
    EXPECT_EQ(ThresholdedMeanBlue(one.pixels.data(), 1, 1, 50, 0), 50);
}

TEST(PortablePass, ThresholdZeroAndNegativeLeaveFrameUnchanged) {
    std::mt19937 rng(7);
    TestFrame src(9, 15, 11);
    FillSpiky(src, rng);
    EXPECT_EQ(RunPortable(src, 0, 0, 0).pixels, src.pixels);
    EXPECT_EQ(RunPortable(src, -5, -1, -32768).pixels, src.pixels);
}

TEST(PortablePass, ThresholdAboveByteRangeTakesWholeWindow) {
    // 16-bit thresholds reach the mean sign-extended: 300 behaves as "every sample counts".
    const TestFrame src = GreyColumn({0, 255, 0, 0, 0, 0});
    EXPECT_EQ(RunPortable(src, 300, 255, 1000).Sample(0, 1, 2), (255 + 2) / 5);
}

TEST(PortablePass, WindowStopsAboveLastRow) {
    // 12 rows: row 10, a peak, has the window rows 5 to 10; row 11's 0 would pull the mean down.
    const TestFrame twelve = GreyColumn({50, 50, 50, 50, 50, 10, 10, 10, 10, 10, 30, 0});
    EXPECT_EQ(RunPortable(twelve, 255, 255, 255).Sample(0, 10, 0), (5 * 10 + 30 + 3) / 6);

    // 4 rows: rows 1 (peak) and 2 (dip) both take the mean of rows 0 to 2, never row 3.
    const TestFrame dst = RunPortable(GreyColumn({10, 90, 20, 200}), 255, 255, 255);
    EXPECT_EQ(dst.Sample(0, 1, 1), (10 + 90 + 20 + 1) / 3);
    EXPECT_EQ(dst.Sample(0, 2, 1), (10 + 90 + 20 + 1) / 3);
}

TEST(PortablePass, MatchesPlainRowByRowRuleOnRandomFrames) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> dim(0, 24), pad(0, 3), thr(0, 255);
    int changed = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int32_t width = dim(rng), height = dim(rng), stride = width + pad(rng);
        TestFrame src(width, height, stride);
        FillSpiky(src, rng);
        const int thresholds[3] = {thr(rng) % 40, thr(rng), thr(rng) % 8}; // blue, green, red
        const TestFrame expected = ReferenceFilter(src, thresholds, Band::Closed);
        const TestFrame actual = RunPortable(src, thresholds[2], thresholds[1], thresholds[0]);
        ASSERT_EQ(actual.pixels, expected.pixels)
            << "trial " << trial << " " << width << "x" << height << " stride " << stride;
        changed += actual.pixels != src.pixels;
    }
    EXPECT_GT(changed, 100) << "random content should make the pass change most frames";
}

} // namespace
