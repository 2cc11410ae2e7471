#include "module/engine/frame_pass.h"
#include "streaks/line_noise.h"
#include "support/test_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace torvane::streaks;

namespace {

constexpr int kChannels[] = {0, 1, 2}; // blue, green, red bytes

// The filter's window around row y: from five rows above it, nine rows long, cut off before
// the frame's last row.
int32_t WindowTop(int32_t y) {
    return y > 5 ? y - 5 : 0;
}

int32_t WindowRows(int32_t y, int32_t height) {
    const int32_t end = WindowTop(y) + 9 < height ? WindowTop(y) + 9 : height - 1;
    return end - WindowTop(y);
}

BgraFrame ViewOf(TestFrame &frame) {
    return {frame.pixels.data(), frame.width, frame.height, frame.stride};
}

// Bars of constant colour per column: no sample differs from its vertical neighbours, so
// every spike comes from the noise.
TestFrame VerticalBars(int32_t width, int32_t height) {
    TestFrame frame(width, height, width);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            frame.At(x, y) = MakePixel(uint8_t(40 + (x * 7) % 170), uint8_t(40 + (x * 13) % 170),
                                       uint8_t(40 + (x * 3) % 170), uint8_t(x + y));
        }
    }
    return frame;
}

TestFrame SpikyContent(int32_t width, int32_t height, unsigned seed) {
    TestFrame frame(width, height, width);
    std::mt19937 rng(seed);
    FillSpiky(frame, rng);
    return frame;
}

TestFrame Noisy(const TestFrame &clean, const LineNoiseOptions &options, uint64_t frameIndex) {
    TestFrame noisy = clean;
    ChangeMask changed;
    InjectLineNoise(options, frameIndex, ViewOf(noisy), changed);
    return noisy;
}

int CountChangedSamples(const TestFrame &a, const TestFrame &b) {
    int changed = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            for (int c : kChannels) {
                changed += a.Sample(x, y, c) != b.Sample(x, y, c);
            }
        }
    }
    return changed;
}

LineNoiseOptions DenseNoise(uint64_t seed) {
    LineNoiseOptions options;
    options.seed = seed;
    options.streaksPer100Rows = 40;
    options.specklesPer10000Pixels = 200;
    return options;
}

struct ContentCase {
    const char *name;
    TestFrame clean;
    uint64_t seed;
};

class LineNoiseContent : public ::testing::TestWithParam<int> {
  protected:
    static ContentCase Case(int index) {
        switch (index) {
        case 0:
            return {"bars", VerticalBars(97, 61), 1};
        case 1:
            return {"spiky", SpikyContent(64, 40, 5), 2};
        case 2:
            return {"saturated", TestFrame(50, 30, 50), 3}; // all zero: darker shifts clip
        default:
            return {"wide", VerticalBars(300, 12), 4};
        }
    }
};

// Each changed sample is a spike one row high and alone in the filter's window: nothing else
// changes in its column and channel there, and its shift lies in the amplitude range (less
// only where it clipped at 0 or 255). The first and last row and every fourth byte stay.
TEST_P(LineNoiseContent, ChangesAreLoneOneRowShiftsInInnerRows) {
    const ContentCase c = Case(GetParam());
    SCOPED_TRACE(c.name);
    const LineNoiseOptions options = DenseNoise(c.seed);
    const TestFrame noisy = Noisy(c.clean, options, 0);
    const int32_t h = c.clean.height;

    int changedSamples = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < c.clean.width; ++x) {
            ASSERT_EQ(noisy.Sample(x, y, 3), c.clean.Sample(x, y, 3)) << x << "," << y;
            for (int ch : kChannels) {
                const int before = c.clean.Sample(x, y, ch), after = noisy.Sample(x, y, ch);
                if (before == after) {
                    continue;
                }
                ++changedSamples;
                ASSERT_GE(y, 1);
                ASSERT_LE(y, h - 2);
                const int shift = std::abs(after - before);
                ASSERT_LE(shift, options.amplitudeMax);
                if (after != 0 && after != 255) {
                    ASSERT_GE(shift, options.amplitudeMin);
                }
                ASSERT_EQ(noisy.Sample(x, y - 1, ch), c.clean.Sample(x, y - 1, ch));
                ASSERT_EQ(noisy.Sample(x, y + 1, ch), c.clean.Sample(x, y + 1, ch));
                const int32_t top = WindowTop(y);
                for (int32_t r = top; r < top + WindowRows(y, h); ++r) {
                    if (r != y) {
                        ASSERT_EQ(noisy.Sample(x, r, ch), c.clean.Sample(x, r, ch))
                            << "column " << x << ": row " << r << " in the window of row " << y;
                    }
                }
            }
        }
    }
    EXPECT_GT(changedSamples, 0);
}

INSTANTIATE_TEST_SUITE_P(Contents, LineNoiseContent, ::testing::Range(0, 4));

TEST(LineNoise, SameSeedAndFrameGiveTheSameNoiseOtherwiseDifferent) {
    const TestFrame clean = VerticalBars(80, 48);
    const TestFrame reference = Noisy(clean, DenseNoise(11), 3);
    EXPECT_EQ(Noisy(clean, DenseNoise(11), 3).pixels, reference.pixels);
    EXPECT_NE(Noisy(clean, DenseNoise(12), 3).pixels, reference.pixels);
    EXPECT_NE(Noisy(clean, DenseNoise(11), 4).pixels, reference.pixels);
}

// The point of the noise: the filter at its default thresholds takes it out again, up to
// the rounding of its window mean (a lone shift of a among n flat rows leaves
// (a + n / 2) / n).
TEST(LineNoise, FilterAtDefaultThresholdsRemovesIt) {
    const TestFrame clean = VerticalBars(120, 90);
    LineNoiseOptions options = DenseNoise(21);
    options.amplitudeMin = 10;
    options.amplitudeMax = 22;
    const TestFrame noisy = Noisy(clean, options, 0);
    ASSERT_GT(CountChangedSamples(clean, noisy), 1000);

    TestFrame filtered(clean.width, clean.height, clean.stride);
    FilterFramePortable(24, 24, 32, noisy.pixels.data(), filtered.pixels.data(), clean.width,
                        clean.height, clean.stride);
    for (int32_t y = 0; y < clean.height; ++y) {
        const int32_t n = WindowRows(y, clean.height);
        const int residual = (options.amplitudeMax + n / 2) / n;
        for (int32_t x = 0; x < clean.width; ++x) {
            for (int ch : kChannels) {
                ASSERT_LE(std::abs(filtered.Sample(x, y, ch) - clean.Sample(x, y, ch)), residual)
                    << x << "," << y << " channel byte " << ch;
            }
        }
    }
}

struct QuietCase {
    const char *name;
    int32_t width, height;
    double streaks, speckle;
};

TEST(LineNoise, NoNoiseWithZeroDensityOrTooFewRows) {
    const QuietCase cases[] = {
        {"zero density", 40, 40, 0, 0},
        {"three rows", 40, 3, 100, 10000},
        {"one row", 40, 1, 100, 10000},
    };
    for (const QuietCase &c : cases) {
        SCOPED_TRACE(c.name);
        LineNoiseOptions options;
        options.streaksPer100Rows = c.streaks;
        options.specklesPer10000Pixels = c.speckle;
        const TestFrame clean = VerticalBars(c.width, c.height);
        EXPECT_EQ(Noisy(clean, options, 0).pixels, clean.pixels);
    }
}

TEST(LineNoise, StrideBeyondWidthIsLeftAlone) {
    TestFrame clean(30, 40, 37);
    std::mt19937 rng(9);
    FillSpiky(clean, rng);
    const TestFrame noisy = Noisy(clean, DenseNoise(5), 0);
    ASSERT_GT(CountChangedSamples(clean, noisy), 0);
    for (int32_t y = 0; y < clean.height; ++y) {
        for (int32_t x = clean.width; x < clean.stride; ++x) {
            ASSERT_EQ(noisy.At(x, y), clean.At(x, y));
        }
    }
}

} // namespace
