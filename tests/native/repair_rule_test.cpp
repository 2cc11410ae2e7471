// What the repair mode promises, on small planes at its default settings: strong and faint
// one-row streaks and strong impulses go, short extremes of texture, streaks two rows high,
// lines a few rows wide and clean content stay. The same at every kernel level (the bit-exact
// check covers the rest); in packed pixels, runs are counted per channel and the untouched
// byte stays.
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace torvane;

constexpr int kWidth = 77, kHeight = 11, kRow = 5; // whole vectors and a tail at every level

// A smooth picture: a gentle slope across and down, and a small ripple.
int Background(int x, int y) {
    return 90 + x / 3 + 2 * y + (x * 7 + y * 3) % 3;
}

struct Plane {
    std::vector<uint16_t> samples = std::vector<uint16_t>(size_t(kWidth) * kHeight);
    uint16_t &at(int x, int y) { return samples[size_t(y) * kWidth + size_t(x)]; }
    uint16_t at(int x, int y) const { return samples[size_t(y) * kWidth + size_t(x)]; }
};

Plane Picture(const std::function<int(int x, int y)> &value) {
    Plane plane;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            plane.at(x, y) = uint16_t(value(x, y));
        }
    }
    return plane;
}

Plane Filtered(const Plane &in, int bitDepth, CpuLevel level) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.maxLevel = level;
    options.threads = 1;
    NativeFilter filter(options);
    Plane out;
    if (bitDepth == 8) {
        std::vector<uint8_t> source(in.samples.begin(), in.samples.end()),
            destination(source.size());
        const PlaneFrame frame{source.data(), kWidth, destination.data(), kWidth, kWidth,
                               kHeight,       8};
        EXPECT_TRUE(filter.FilterPlane(frame, 0));
        out.samples.assign(destination.begin(), destination.end());
    } else {
        const PlaneFrame frame{in.samples.data(), kWidth * 2, out.samples.data(),
                               kWidth * 2,        kWidth,     kHeight,
                               bitDepth};
        EXPECT_TRUE(filter.FilterPlane(frame, 0));
    }
    return out;
}

enum class Expect { Removed, Kept };

TEST(RepairRule, RemovesStreaksAndImpulsesKeepsTextureThickLinesAndCleanContent) {
    const struct {
        const char *what;
        int bitDepth;
        std::function<int(int x, int y)> damaged; // row kRow, columns 20 to 59, unless told
        Expect expect;
    } cases[] = {
        {"strong bright streak", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x >= 20 && x < 60 ? 90 : 0); },
         Expect::Removed},
        {"strong dark streak", 8,
         [](int x, int y) { return Background(x, y) - (y == kRow && x >= 20 && x < 60 ? 80 : 0); },
         Expect::Removed},
        {"white streak", 8,
         [](int x, int y) { return y == kRow && x >= 20 && x < 60 ? 255 : Background(x, y); },
         Expect::Removed},
        {"faint streak, 6 levels", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x >= 20 && x < 60 ? 6 : 0); },
         Expect::Removed},
        {"strong impulse, one sample", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x == 40 ? 120 : 0); },
         Expect::Removed},
        {"short strong streak, 5 samples of 100 levels", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x >= 38 && x < 43 ? 100 : 0); },
         Expect::Removed},
        {"short extreme, 5 samples of 20 levels", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x >= 38 && x < 43 ? 20 : 0); },
         Expect::Kept},
        {"strong extreme amid busy texture", 8,
         [](int x, int y) {
             return Background(x, y) + x % 2 * 40 + (y == kRow && x == 40 ? 80 : 0);
         },
         Expect::Kept},
        // Calm in the three nearest columns, busy four columns out: a fractal's chaos or
        // fine texture, not a dropout on a smooth part.
        {"strong dot on a calm patch between busy stripes", 8,
         [](int x, int y) {
             return Background(x, y) + x / 4 % 2 * 40 + (y == kRow && x == 41 ? 120 : 0);
         },
         Expect::Kept},
        // The outline of lettering: a dark row between a bright stroke and the background,
        // here standing out 70 levels below the background, which lies 36 below the stroke:
        // less than twice the edge's step.
        {"dark outline along the edge of a bright band", 8,
         [](int x, int y) {
             return Background(x, y) + (y < kRow ? 40 : 0) -
                    (y == kRow && x >= 20 && x < 60 ? 70 : 0);
         },
         Expect::Kept},
        {"faint one-row detail, 2 levels above its neighbours", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow && x >= 20 && x < 60 ? 4 : 0); },
         Expect::Kept},
        {"streak two rows high", 8,
         [](int x, int y) {
             return Background(x, y) + ((y == kRow || y == kRow + 1) && x >= 20 && x < 60 ? 70 : 0);
         },
         Expect::Kept},
        {"line three rows wide, brightest in its middle row", 8,
         [](int x, int y) {
             const int line = y == kRow ? 120 : y == kRow - 1 || y == kRow + 1 ? 90 : 0;
             return Background(x, y) + line;
         },
         Expect::Kept},
        {"clean slope", 8, [](int x, int y) { return Background(x, y); }, Expect::Kept},
        {"10-bit strong streak", 10,
         [](int x, int y) {
             return 4 * Background(x, y) + (y == kRow && x >= 20 && x < 60 ? 300 : 0);
         },
         Expect::Removed},
        {"10-bit streak 8 units (2 levels of 8 bits) above its neighbours", 10,
         [](int x, int y) {
             return 4 * Background(x, y) + (y == kRow && x >= 20 && x < 60 ? 16 : 0);
         },
         Expect::Kept},
        // The known trap: sharp one-row detail as long as a run looks like a streak.
        {"sharp one-row line across the frame", 8,
         [](int x, int y) { return Background(x, y) + (y == kRow ? 60 : 0); }, Expect::Removed},
    };
    for (const auto &c : cases) {
        const int scale = 1 << (c.bitDepth - 8);
        const Plane clean = Picture([&](int x, int y) { return scale * Background(x, y); });
        const Plane damaged = Picture(c.damaged);
        for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
            const Plane out = Filtered(damaged, c.bitDepth, level);
            if (c.expect == Expect::Kept) {
                EXPECT_EQ(out.samples, damaged.samples) << c.what << ", " << CpuLevelName(level);
                continue;
            }
            // Clamped into the envelope of the clean rows above and below: within the
            // background's own step between rows, plus its ripple.
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const int error = int(out.at(x, y)) - int(clean.at(x, y));
                    ASSERT_LE(std::abs(error), 4 * scale)
                        << c.what << ", " << CpuLevelName(level) << ", x " << x << ", y " << y;
                }
            }
        }
    }
}

// A streak in the green byte of BGRA pixels: green repaired, the other bytes as they came,
// the alpha byte too though it carries a streak of its own.
TEST(RepairRule, PackedPixelsCountRunsPerChannelAndLeaveTheUntouchedByte) {
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4), destination(source.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t *pixel = &source[(size_t(y) * kWidth + size_t(x)) * 4];
            const bool streak = y == kRow && x >= 20 && x < 60;
            pixel[0] = uint8_t(Background(x, y));
            pixel[1] = uint8_t(Background(x, y) + (streak ? 100 : 0));
            pixel[2] = uint8_t(Background(x, y) / 2);
            pixel[3] = uint8_t(streak ? 255 : 100);
        }
    }
    FilterOptions options;
    options.mode = Mode::Repair;
    NativeFilter filter(options);
    const PackedFrame frame{source.data(), kWidth * 4, destination.data(),
                            kWidth * 4,    kWidth,     kHeight};
    ASSERT_TRUE(filter.FilterPacked(frame, PackedThresholds()));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = (size_t(y) * kWidth + size_t(x)) * 4;
            EXPECT_EQ(destination[p + 0], source[p + 0]) << x << "," << y;
            EXPECT_LE(std::abs(int(destination[p + 1]) - Background(x, y)), 4) << x << "," << y;
            EXPECT_EQ(destination[p + 2], source[p + 2]) << x << "," << y;
            EXPECT_EQ(destination[p + 3], source[p + 3]) << x << "," << y;
        }
    }
}

// The clean rows beside a one-row dropout 30 levels dark (bright) keep their values, the
// dropout goes: the row above it, a little above (below) the row beyond it, would be
// flattened onto that row. The picture slopes by 6 levels a row.
TEST(RepairThirdRound, RowsBesideADropoutKeepTheirValues) {
    const auto slope = [](int x, int y) { return 60 + 6 * y + x / 3; };
    const auto on = [](int x) { return x >= 20 && x < 60; };
    const struct {
        const char *what;
        int dropout; // levels added to row kRow, columns 20 to 59
    } cases[] = {
        {"the rows beside a dark one-row dropout", -30},
        {"the rows beside a bright one-row dropout", 30},
    };
    for (const int bitDepth : {8, 10}) {
        const int scale = bitDepth - 8;
        for (const auto &c : cases) {
            const auto dropout = [&](int y) { return y == kRow; };
            const Plane damaged = Picture([&](int x, int y) {
                return (slope(x, y) + (dropout(y) && on(x) ? c.dropout : 0)) << scale;
            });
            for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
                const Plane out = Filtered(damaged, bitDepth, level);
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x) {
                        const bool repaired = dropout(y) && on(x);
                        const int clean = slope(x, y) << scale;
                        const int got = out.at(x, y);
                        if (repaired) {
                            EXPECT_LE(std::abs(got - clean), 6 << scale) << c.what << ", "
                                << bitDepth << " bits, " << CpuLevelName(level) << ", x " << x
                                << ", y " << y;
                        } else if (got != damaged.at(x, y)) {
                            ADD_FAILURE() << c.what << ", " << bitDepth << " bits, "
                                          << CpuLevelName(level) << ": x " << x << ", y " << y
                                          << " changed from " << damaged.at(x, y) << " to " << got;
                        }
                    }
                }
            }
        }
    }
}

// A clean row between two dropouts two rows high, black (white, or the black of studio-range
// video) over columns 20 to 59, keeps its values: in the five rows around it, it looks like a
// one-row streak over a flat picture, but the rows beyond the dropouts are picture again. A
// bright (dark) streak over a picture black (white) everywhere still goes.
TEST(RepairThirdRound, TheRowBetweenTwoTwoRowDropoutsKeepsItsValues) {
    const auto on = [](int x) { return x >= 20 && x < 60; };
    constexpr int kWhite = -1;
    const struct {
        const char *what;
        bool streak; // row kRow a streak (true) or the clean row between dropouts
        int level;   // of the dropouts (or the picture), in 8-bit levels; kWhite: the top value
    } cases[] = {
        {"the row between two black two-row dropouts", false, 0},
        {"the row between two white two-row dropouts", false, kWhite},
        {"the row between two studio-range black two-row dropouts", false, 16},
        {"a bright streak over a black picture", true, 0},
        {"a dark streak over a white picture", true, kWhite},
    };
    for (const int bitDepth : {8, 10}) {
        const int scale = bitDepth - 8, top = (1 << bitDepth) - 1;
        for (const auto &c : cases) {
            const bool white = c.level == kWhite;
            const int level = white ? top : c.level << scale;
            const auto dropout = [&](int x, int y) {
                return on(x) && (c.streak ? y != kRow : std::abs(y - kRow) == 1 ||
                                                            std::abs(y - kRow) == 2);
            };
            const Plane damaged = Picture([&](int x, int y) {
                if (dropout(x, y)) {
                    return level;
                }
                if (c.streak) {
                    return on(x) ? level + (white ? -40 : 40) * (1 << scale) : level;
                }
                return Background(x, y) << scale;
            });
            for (const CpuLevel cpu : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
                const Plane out = Filtered(damaged, bitDepth, cpu);
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x) {
                        const int want = c.streak && y == kRow && on(x) ? level : damaged.at(x, y);
                        if (out.at(x, y) != want) {
                            ADD_FAILURE() << c.what << ", " << bitDepth << " bits, "
                                          << CpuLevelName(cpu) << ": x " << x << ", y " << y
                                          << " is " << out.at(x, y) << ", wanted " << want;
                            break;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
