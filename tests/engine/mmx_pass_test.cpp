// The MMX pass beside the portable one: the cases where their bands differ, the threshold
// bytes it uses, and a randomized comparison against the rule with both bounds left out.
#include "module/engine/frame_pass.h"
#include "module/engine/pixel_layout.h"
#include "run_pass.h"
#include "support/reference_filter.h"
#include "support/test_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Reads column 0 only, top to bottom, so the result compares directly with the value lists of an
// edge case.
std::vector<uint8_t> Column(const TestFrame &frame, int channel) {
    std::vector<uint8_t> values;
    for (int32_t y = 0; y < frame.height; ++y) {
        values.push_back(frame.Sample(0, y, channel));
    }
    return values;
}

// One column to filter; the named channel holds `values`, the others are constant. The
// pixel beyond the width holds `values` in every channel, so filtering it would change it.
TestFrame SingleChannelColumn(int channel, const std::vector<uint8_t> &values) {
    // A stride of 2 for a width of 1 gives each row one pixel past the width, the place where a
    // pass that ignored the width would show.
    TestFrame frame(1, int32_t(values.size()), 2);
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t v = values[size_t(y)];
        // The top byte differs from row to row, so taking it from a neighbouring row would be
        // noticed. The whole pixel has to be written before SetSample, or it would overwrite the
        // tested channel.
        frame.At(0, y) = MakePixel(77, 77, 77, uint8_t(0xC0 + y));
        frame.SetSample(0, y, channel, v);
        frame.At(1, y) = MakePixel(v, v, v, v);
    }
    return frame;
}

// `threshold` applies to the tested channel alone. `portable` is the expected column for every
// entry of kPasses except FilterFrameMmx, which is held to `mmx`.
struct EdgeCase {
    const char *what;
    int channel;
    std::vector<uint8_t> source;
    int threshold;
    std::vector<uint8_t> portable, mmx;
};

TEST(MmxPass, EdgeCasesSideBySide) {
    using V = std::vector<uint8_t>;
    // At threshold 10 the band of 100 is 90 to 110, and that of 110 is 100 to 120, so each spike
    // lies exactly on the other's bound. With bounds included both become (100 + 110) / 2 = 105;
    // with bounds left out each averages only itself.
    const V redA = {60, 60, 100, 60, 60, 110, 60};
    // The upper bounds of 255 and 250 both clamp to 255. Included, the mean is 505 / 2, rounded up
    // to 253; left out, 255 drops from its own band too and 250 is the only sample averaged.
    const V redB = {100, 100, 255, 100, 100, 250, 100};
    // The band of 0 clamps to 0 to 10. With both bounds left out it holds no sample at all, not
    // even the 0 itself, and the sample must then stay as it was.
    const V redC = {50, 50, 0, 50, 50, 10, 50};
    // At threshold 20 the lower bound of 120 is 100. Counting the two 100s gives 320 / 3, rounded
    // to 107; without them 120 stands alone.
    const V greenD = {100, 100, 120, 90, 90, 90, 90};
    const EdgeCase cases[] = {
        {"spikes count only themselves", kRedByte, redA, 10, {60, 60, 105, 60, 60, 105, 60}, redA},
        {"upper bound 255 leaves the peak out",
         kRedByte,
         redB,
         10,
         {100, 100, 253, 100, 100, 253, 100},
         {100, 100, 250, 100, 100, 250, 100}},
        {"lower bound 0 leaves the dip out", kRedByte, redC, 10, {50, 50, 5, 50, 50, 5, 50}, redC},
        {"samples on the lower bound",
         kGreenByte,
         greenD,
         20,
         {100, 100, 107, 90, 90, 90, 90},
         greenD},
        {"threshold 0", kRedByte, redA, 0, redA, redA},
        {"threshold 0", kRedByte, redB, 0, redB, redB},
        {"threshold 0", kRedByte, redC, 0, redC, redC},
        {"threshold 0", kGreenByte, greenD, 0, greenD, greenD},
        {"one row", kBlueByte, {200}, 255, {200}, {200}},
        {"two rows", kBlueByte, {0, 255}, 255, {0, 255}, {0, 255}},
        {"three rows, a peak not tested",
         kBlueByte,
         {10, 200, 10},
         255,
         {10, 200, 10},
         {10, 200, 10}},
    };
    for (const EdgeCase &c : cases) {
        const TestFrame src = SingleChannelColumn(c.channel, c.source);
        // The channels not under test get the widest threshold. The constant ones must still come
        // out unchanged, since the mean of equal samples is that same value.
        int thresholds[3] = {255, 255, 255};
        thresholds[c.channel] = c.threshold;
        for (const NamedPass &p : kPasses) {
            const TestFrame dst = RunPass(p.pass, src, thresholds);
            const V &expected = p.pass == FilterFrameMmx ? c.mmx : c.portable;
            EXPECT_EQ(Column(dst, c.channel), expected) << p.name << ": " << c.what;
            for (int other = 0; other < 4; ++other) {
                if (other != c.channel) {
                    EXPECT_EQ(Column(dst, other), Column(src, other))
                        << p.name << ": " << c.what << ", byte " << other;
                }
            }
            for (int32_t y = 0; y < src.height; ++y) {
                EXPECT_EQ(dst.At(1, y), src.At(1, y))
                    << p.name << ": " << c.what << ", beyond the width in row " << y;
            }
        }
    }
}

TEST(MmxPass, UsesOnlyTheLowByteOfEachThreshold) {
    std::mt19937 rng(23);
    TestFrame src(7, 12, 7);
    FillSpiky(src, rng);
    const int low[3] = {5, 40, 255};
    // Each value keeps the low byte of its partner in `low` while the upper bits differ: 0x105
    // ends in 5, 40 - 0x200 is -472, whose low byte is again 40, and 0x7FFF ends in 255. A
    // negative value is among them on purpose of coverage: sign bits must not matter either.
    const int high[3] = {5 + 0x100, 40 - 0x200, 255 + 0x7F00};
    EXPECT_EQ(RunPass(FilterFrameMmx, src, high).pixels, RunPass(FilterFrameMmx, src, low).pixels);
}

TEST(MmxPass, SameBytesAsPortableWhenNoSampleCanLieOnABound) {
    // Even samples from 40 to 200 and odd thresholds below 40: every bound is odd and none
    // is clamped, so no window sample ever lies on one.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> half(20, 100), oddThreshold(0, 19);
    TestFrame src(23, 31, 25);
    for (int32_t y = 0; y < src.height; ++y) {
        // Runs to the stride, not the width, so the two padding pixels of each row hold noise as
        // well and take part in the whole-buffer comparison below.
        for (int32_t x = 0; x < src.stride; ++x) {
            src.At(x, y) = MakePixel(uint8_t(2 * half(rng)), uint8_t(2 * half(rng)),
                                     uint8_t(2 * half(rng)), uint8_t(rng()));
        }
    }
    // The extremes show that clamping never happens: sample 40 with threshold 39 gives a lower
    // bound of 1, and sample 200 with 39 gives an upper bound of 239.
    for (int trial = 0; trial < 20; ++trial) {
        const int thresholds[3] = {2 * oddThreshold(rng) + 1, 2 * oddThreshold(rng) + 1,
                                   2 * oddThreshold(rng) + 1};
        const TestFrame portable = RunPass(FilterFramePortable, src, thresholds);
        // Guards against an empty comparison: if nothing were filtered, two passes that merely
        // copy would agree.
        ASSERT_NE(portable.pixels, src.pixels);
        EXPECT_EQ(RunPass(FilterFrameMmx, src, thresholds).pixels, portable.pixels)
            << "thresholds b/g/r " << thresholds[0] << "/" << thresholds[1] << "/" << thresholds[2];
    }
}

// Thresholds that often put window samples on a bound of the noisy content's band.
int RandomThreshold(std::mt19937 &rng) {
    // Three of the six draws reach the default, so about half of the thresholds are small ones
    // from 1 to 14; 0, 255 and the full range get a sixth each.
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0:
        return 0;
    case 1:
        return 255;
    case 2:
        return std::uniform_int_distribution<int>(0, 255)(rng);
    default:
        return std::uniform_int_distribution<int>(1, 14)(rng);
    }
}

TEST(MmxPass, DiffersFromPortableOnlyWhereAWindowSampleIsOnABound) {
    std::mt19937 rng(99);
    // Sizes start at 0, so empty frames and heights below 4 occur among the trials, and the
    // padding varies from none to three pixels.
    std::uniform_int_distribution<int> dim(0, 30), pad(0, 3);
    int boundCases = 0, boundCasesThatDiffer = 0, firedSamples = 0;
    for (int trial = 0; trial < 500; ++trial) {
        const int32_t width = dim(rng), height = dim(rng), stride = width + pad(rng);
        TestFrame src(width, height, stride);
        FillSpiky(src, rng);
        const int thresholds[3] = {RandomThreshold(rng), RandomThreshold(rng),
                                   RandomThreshold(rng)};
        const TestFrame portable = RunPass(FilterFramePortable, src, thresholds);
        const TestFrame mmx = RunPass(FilterFrameMmx, src, thresholds);
        // Built once per trial, before its samples are compared, so the counts in a failure
        // message are those of the earlier trials.
        std::ostringstream where;
        where << "(" << boundCases << " bound cases so far, " << boundCasesThatDiffer
              << " where the passes differ) trial " << trial << ", " << width << "x" << height
              << " stride " << stride << ", thresholds b/g/r " << thresholds[0] << "/"
              << thresholds[1] << "/" << thresholds[2];
        ASSERT_EQ(mmx.pixels.size(), src.pixels.size());
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < stride; ++x) {
                // These pixels must be copied whole: padding, the first and last row, and every
                // row of a frame under four rows high. At height 4, rows 1 and 2 are the ones
                // filtered.
                if (x >= width || y == 0 || y == height - 1 || height < 4) {
                    ASSERT_EQ(mmx.At(x, y), src.At(x, y)) << where.str() << " at " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(mmx.At(x, y) >> 24, src.At(x, y) >> 24) << where.str();
                for (int c = 0; c < 3; ++c) {
                    // The reference is computed from `src`, never from an output, so an error in
                    // one pass cannot leak into the expected value.
                    const ReferenceSample open =
                        ReferenceRule(src, x, y, c, thresholds[c], Band::Open);
                    firedSamples += open.fired;
                    // Only here may the passes part, so the MMX result is held to the open-band
                    // reference. The portable result is merely counted when it differs, because a
                    // mean with the bound samples included can round to the same value.
                    if (open.fired && open.windowHasBoundSample) {
                        ++boundCases;
                        boundCasesThatDiffer += portable.Sample(x, y, c) != open.value;
                        ASSERT_EQ(mmx.Sample(x, y, c), open.value)
                            << where.str() << " at " << x << "," << y << " byte " << c;
                    } else {
                        // Covers samples that did not fire as well as those whose window has
                        // nothing on a bound; in the latter, both bands select the same samples.
                        ASSERT_EQ(mmx.Sample(x, y, c), portable.Sample(x, y, c))
                            << where.str() << " at " << x << "," << y << " byte " << c
                            << " (no window sample on a bound)";
                    }
                }
            }
        }
    }
    // How often the open band mattered, for the record (the test output's XML).
    RecordProperty("fired_samples", firedSamples);
    RecordProperty("bound_cases", boundCases);
    // Never larger than bound_cases, as it is raised only inside that branch. A failed ASSERT
    // leaves the test early, so these totals are recorded only after all trials have passed.
    RecordProperty("bound_cases_where_passes_differ", boundCasesThatDiffer);
}

} // namespace
