// The repair mode's second round, on small frames at its defaults, at every kernel level: the
// undamaged row between two streaks stays, packed pixels are decided and repaired as a whole,
// and the frames around repair a two-row streak where the picture is still while a shaken
// picture (the frames around alike, this one shifted), a cut and a flash keep the spatial
// rule's result. Neighbours the filter cannot read beside the frame are refused.
#include "plane_picture.h"
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace torvane;

constexpr int kWidth = 77, kHeight = 12, kRow = 5; // whole vectors and a tail at every level

using test::Picture;

std::vector<uint8_t> Plane(const Picture &value) {
    return test::PlaneOf(kWidth, kHeight, value);
}

NativeFilter RepairAt(CpuLevel level) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.maxLevel = level;
    options.threads = 1;
    return NativeFilter(options);
}

// The plane filtered, with the frames around when both are given, and those two away that are.
std::vector<uint8_t> Filtered(const std::vector<uint8_t> &in, CpuLevel level,
                              const std::vector<uint8_t> *previous = nullptr,
                              const std::vector<uint8_t> *next = nullptr,
                              const std::vector<uint8_t> *twoBefore = nullptr,
                              const std::vector<uint8_t> *twoAfter = nullptr) {
    NativeFilter filter = RepairAt(level);
    std::vector<uint8_t> out(in.size());
    const PlaneFrame frame{in.data(), kWidth, out.data(), kWidth, kWidth, kHeight, 8};
    NeighbourFrames neighbours;
    if (previous != nullptr) {
        neighbours = {previous->data(), kWidth, next->data(), kWidth};
    }
    if (twoBefore != nullptr) {
        neighbours.twoBefore = twoBefore->data();
        neighbours.twoBeforeStride = kWidth;
    }
    if (twoAfter != nullptr) {
        neighbours.twoAfter = twoAfter->data();
        neighbours.twoAfterStride = kWidth;
    }
    EXPECT_TRUE(filter.FilterPlane(frame, 0, neighbours));
    return out;
}

constexpr CpuLevel kLevels[] = {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2};

int Smooth(int x, int y) {
    return 90 + x / 3 + 2 * y;
}

bool OnStreak(int x) {
    return x >= 20 && x < 60;
}

TEST(RepairSecondRound, TheRowBetweenTwoStreaksTwoRowsApartKeepsItsValues) {
    const std::vector<uint8_t> clean = Plane(Smooth);
    const std::vector<uint8_t> damaged = Plane([](int x, int y) {
        return Smooth(x, y) + ((y == kRow - 1 || y == kRow + 1) && OnStreak(x) ? 120 : 0);
    });
    for (const CpuLevel level : kLevels) {
        const std::vector<uint8_t> out = Filtered(damaged, level);
        for (int x = 0; x < kWidth; ++x) {
            const size_t between = size_t(kRow) * kWidth + size_t(x);
            EXPECT_EQ(out[between], damaged[between]) << CpuLevelName(level) << ", x " << x;
            for (const int y : {kRow - 1, kRow + 1}) {
                const size_t streak = size_t(y) * kWidth + size_t(x);
                EXPECT_LE(std::abs(int(out[streak]) - int(clean[streak])), 3)
                    << CpuLevelName(level) << ", x " << x << ", y " << y;
            }
        }
    }
}

// BGRA pixels from a picture per channel.
std::vector<uint8_t> Pixels(const Picture &blue, const Picture &green, const Picture &red) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t *p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            p[0] = uint8_t(blue(x, y));
            p[1] = uint8_t(green(x, y));
            p[2] = uint8_t(red(x, y));
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<uint8_t> FilteredPixels(const std::vector<uint8_t> &in, CpuLevel level,
                                    bool wholePixels) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.maxLevel = level;
    options.threads = 1;
    options.repair.wholePixels = wholePixels;
    NativeFilter filter(options);
    std::vector<uint8_t> out(in.size());
    const PackedFrame frame{in.data(), kWidth * 4, out.data(), kWidth * 4, kWidth, kHeight};
    EXPECT_TRUE(filter.FilterPacked(frame, PackedThresholds()));
    return out;
}

// A dark line in blue alone, along the edge between a bright band and the background in red
// (a shadow under a lintel): decided per channel, blue alone is lifted and the pixel changes
// hue; as a whole pixel, red's edge keeps it. A white dropout in every channel goes either way.
TEST(RepairSecondRound, PixelsAreDecidedAndRepairedAsAWhole) {
    const Picture flat = [](int, int) { return 100; };
    const Picture redEdge = [](int, int y) { return y < kRow ? 200 : 40; };
    const Picture blueLine = [](int x, int y) { return y == kRow && OnStreak(x) ? 40 : 100; };
    const std::vector<uint8_t> shadow = Pixels(blueLine, flat, redEdge);
    const Picture white = [](int x, int y) { return y == kRow && OnStreak(x) ? 255 : 100; };
    const std::vector<uint8_t> dropout = Pixels(white, white, white);
    for (const CpuLevel level : kLevels) {
        EXPECT_EQ(FilteredPixels(shadow, level, true), shadow) << CpuLevelName(level);
        EXPECT_NE(FilteredPixels(shadow, level, false), shadow) << CpuLevelName(level);
        for (const bool whole : {true, false}) {
            EXPECT_EQ(FilteredPixels(dropout, level, whole), Pixels(flat, flat, flat))
                << CpuLevelName(level) << (whole ? ", whole pixels" : ", each channel");
        }
    }
}

// A thin dark line of the picture (a pinstripe) in red, with soft shoulders, under a white
// that clips green and blue above it; green dips a little with it, and there, clipped, shows
// no shoulder above. Red's ridge says the line is picture: the pixel keeps every channel,
// where clamping it for green's dip would lift red's line by 9 levels. A dark streak over the
// same pixels, deeper in green than red's line, still goes.
TEST(RepairThirdRound, AThinLineInOneChannelKeepsThePixel) {
    const auto column = [](const int (&values)[5], int y) {
        return y < kRow - 2 ? values[0] : y > kRow + 2 ? values[4] : values[y - kRow + 2];
    };
    const Picture red = [&](int x, int y) {
        static constexpr int line[5] = {233, 226, 213, 222, 251};
        return column(line, y) - x / 16;
    };
    const Picture green = [&](int, int y) {
        static constexpr int dip[5] = {255, 255, 243, 250, 255};
        return column(dip, y);
    };
    const Picture blue = [](int, int) { return 255; };
    const std::vector<uint8_t> pinstripe = Pixels(blue, green, red);
    const auto darker = [&](const Picture &picture) {
        return Picture([&](int x, int y) {
            return picture(x, y) - (y == kRow && OnStreak(x) ? 60 : 0);
        });
    };
    const std::vector<uint8_t> streak = Pixels(darker(blue), darker(green), darker(red));
    for (const CpuLevel level : kLevels) {
        EXPECT_EQ(FilteredPixels(pinstripe, level, true), pinstripe) << CpuLevelName(level);
        const std::vector<uint8_t> out = FilteredPixels(streak, level, true);
        for (int x = 20; x < 60; ++x) {
            const uint8_t *p = &out[(size_t(kRow) * kWidth + size_t(x)) * 4];
            EXPECT_GE(int(p[1]), 243) << CpuLevelName(level) << ", x " << x;
            EXPECT_GE(int(p[2]), 213) << CpuLevelName(level) << ", x " << x;
        }
    }
}

int Texture(int x, int y) {
    return 60 + (x * 37 + y * 11) % 64 + (x * y) % 5;
}

// A two-row streak on a still textured picture: the spatial rule leaves it, the frames around
// take it away. Where the frames around do not show the same picture, still or moved, the
// result is the spatial rule's, sample for sample.
TEST(RepairSecondRound, TheFramesAroundRepairWhereThePictureIsStillAndOnlyThere) {
    const auto withStreak = [](const Picture &picture) {
        return [picture](int x, int y) {
            return picture(x, y) + ((y == kRow || y == kRow + 1) && OnStreak(x) ? 100 : 0);
        };
    };
    const std::vector<uint8_t> clean = Plane(Texture);
    const std::vector<uint8_t> damaged = Plane(withStreak(Texture));
    const Picture flash = [](int x, int y) { return Texture(x, y) + 40; };
    const std::vector<uint8_t> flashed = Plane(withStreak(flash));
    const std::vector<uint8_t> shifted = Plane([](int x, int y) { return Texture(x + 3, y); });
    const std::vector<uint8_t> otherScene = Plane(Smooth);
    for (const CpuLevel level : kLevels) {
        const char *name = CpuLevelName(level);
        EXPECT_EQ(Filtered(damaged, level), damaged) << name << ": two rows high, spatially";
        EXPECT_EQ(Filtered(damaged, level, &clean, &clean), clean) << name << ": still";
        const struct {
            const char *what;
            const std::vector<uint8_t> &frame, &previous, &next;
        } spatialOnly[] = {{"shaken", damaged, shifted, shifted},
                           {"cut before", damaged, otherScene, clean},
                           {"cut after", damaged, clean, otherScene},
                           {"flash", flashed, clean, clean}};
        for (const auto &c : spatialOnly) {
            EXPECT_EQ(Filtered(c.frame, level, &c.previous, &c.next), Filtered(c.frame, level))
                << name << ": " << c.what;
        }
    }
}

// A bar two rows high that blinks on a still picture, lit in every other frame: to the frames
// before and after alone each of its frames looks like a two-row streak, lit or dark; the
// frames two away show it again, and it keeps its state, in the middle of a clip and in its
// second and last but one frame (one of them only). Damage of one frame, which the frames two
// away do not show, is still repaired with either or both of them.
TEST(RepairSecondRound, WhatRecursTwoFramesAwayIsPictureNotDamage) {
    const auto withBar = [](int x, int y) {
        return Smooth(x, y) + ((y == kRow || y == kRow + 1) && OnStreak(x) ? 100 : 0);
    };
    const std::vector<uint8_t> dark = Plane(Smooth), lit = Plane(withBar);
    const std::vector<uint8_t> *none = nullptr;
    const struct {
        const char *what;
        const std::vector<uint8_t> &frame, &around;
        const std::vector<uint8_t> *twoBefore, *twoAfter;
        const std::vector<uint8_t> &expected;
    } cases[] = {
        {"lit between dark frames, lit two away", lit, dark, &lit, &lit, lit},
        {"dark between lit frames, dark two away", dark, lit, &dark, &dark, dark},
        {"lit, only two before", lit, dark, &lit, none, lit},
        {"lit, only two after", lit, dark, none, &lit, lit},
        {"dark, only two after", dark, lit, none, &dark, dark},
        {"a streak of one frame, both two away", lit, dark, &dark, &dark, dark},
        {"a streak of one frame, only two after", lit, dark, none, &dark, dark},
        {"a streak of one frame, two away unknown", lit, dark, none, none, dark},
    };
    for (const CpuLevel level : kLevels) {
        for (const auto &c : cases) {
            EXPECT_EQ(Filtered(c.frame, level, &c.around, &c.around, c.twoBefore, c.twoAfter),
                      c.expected)
                << CpuLevelName(level) << ": " << c.what;
        }
    }
}

TEST(RepairSecondRound, NeighboursThatCannotBeReadBesideTheFrameAreRefused) {
    NativeFilter filter = RepairAt(CpuLevel::Avx2);
    std::vector<uint8_t> in = Plane(Smooth), around = in, out(in.size(), 7);
    const PlaneFrame frame{in.data(), kWidth, out.data(), kWidth, kWidth, kHeight, 8};
    const struct {
        const char *what;
        NeighbourFrames neighbours;
    } refused[] = {{"only the frame before", {around.data(), kWidth, nullptr, 0}},
                   {"only the frame after", {nullptr, 0, around.data(), kWidth}},
                   {"the frame after is the destination", {around.data(), kWidth, out.data(), kWidth}},
                   {"a stride shorter than a row", {around.data(), kWidth - 1, around.data(), kWidth}},
                   {"two before without the frames before and after",
                    {nullptr, 0, nullptr, 0, around.data(), kWidth, nullptr, 0}},
                   {"two after is the destination",
                    {around.data(), kWidth, around.data(), kWidth, nullptr, 0, out.data(), kWidth}},
                   {"two before with a stride shorter than a row",
                    {around.data(), kWidth, around.data(), kWidth, around.data(), kWidth - 1, nullptr, 0}}};
    for (const auto &c : refused) {
        EXPECT_FALSE(filter.FilterPlane(frame, 0, c.neighbours)) << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(in.size(), 7)) << c.what << ": written";
    }
    // The band modes do not read them.
    FilterOptions open;
    NativeFilter band(open);
    EXPECT_TRUE(band.FilterPlane(frame, 8, refused[0].neighbours));
}

} // namespace

// A still picture, textured along its rows and sloping down its columns: the spatial rule's
// clamp into the rows above and below misses its texture.
int RowTexture(int x, int y) {
    return 50 + (x * 37) % 64 + (x * x) % 7 + 4 * y;
}

// Where the picture is still, the frames around repair what stands out of them, one row high
// or a single sample, before the spatial rule: a faint streak, impulses (at the ends of the
// row too), a dropout over the whole width. Where the picture moves, flashes or fades, the
// result is the spatial rule's, sample for sample, and so it is where the same damage is there
// again two frames away (the picture blinking) and where an edge lies a row off the frames
// around's or a band's edge two rows off theirs; below a sky the frames around clip at white,
// the frame keeps its few levels.
TEST(RepairThirdRound, TheFramesAroundRepairOneRowDamageWhereThePictureIsStill) {
    const auto damage = [](int shift, std::vector<int> columns, int row) {
        return [shift, columns, row](int x, int y) {
            bool hit = false;
            for (const int column : columns) {
                hit = hit || (column < 0 ? OnStreak(x) : x == column);
            }
            return RowTexture(x, y) + (y == row && hit ? shift : 0);
        };
    };
    const struct {
        const char *what;
        Picture damaged;
    } cases[] = {{"a faint streak", damage(6, {-1}, kRow)},
                 {"a faint dark streak", damage(-5, {-1}, kRow + 2)},
                 {"bright impulses", damage(40, {0, 9, 33, 76}, kRow)},
                 {"dark impulses", damage(-25, {1, 30, 75}, kRow + 1)},
                 {"weak impulses", damage(9, {12, 50}, kRow - 1)},
                 {"a white dropout over the whole width", [](int x, int y) {
                      return y == kRow ? 255 : RowTexture(x, y);
                  }}};
    const std::vector<uint8_t> clean = Plane(RowTexture);
    const std::vector<uint8_t> left = Plane([](int x, int y) { return RowTexture(x + 3, y); });
    const std::vector<uint8_t> right = Plane([](int x, int y) { return RowTexture(x - 3, y); });
    const std::vector<uint8_t> brighter =
        Plane([](int x, int y) { return RowTexture(x, y) + 30; });
    const std::vector<uint8_t> darker = Plane([](int x, int y) { return RowTexture(x, y) - 30; });
    for (const CpuLevel level : kLevels) {
        for (const auto &c : cases) {
            const std::vector<uint8_t> damaged = Plane(c.damaged);
            const std::string name = std::string(CpuLevelName(level)) + ": " + c.what;
            EXPECT_EQ(Filtered(damaged, level, &clean, &clean), clean) << name << ", still";
            EXPECT_EQ(Filtered(damaged, level, &clean, &clean, &clean, &clean), clean)
                << name << ", still over five frames";
            const struct {
                const char *what;
                const std::vector<uint8_t> &previous, &next;
            } spatialOnly[] = {{"moving", left, right},
                               {"moving the other way", right, left},
                               {"flash", brighter, brighter},
                               {"fade", darker, brighter}};
            for (const auto &m : spatialOnly) {
                EXPECT_EQ(Filtered(damaged, level, &m.previous, &m.next), Filtered(damaged, level))
                    << name << ", " << m.what;
            }
            EXPECT_EQ(Filtered(damaged, level, &clean, &clean, &damaged, nullptr),
                      Filtered(damaged, level))
                << name << ", there again two frames before";
        }
        // An edge one row higher than in the frames around, as a zoom's edges jitter: the
        // picture moved, and the spatial rule decides.
        const auto edgeFrom = [](int edgeRow) {
            return [edgeRow](int x, int y) { return (y < edgeRow ? 60 : 180) + (x * 37) % 9; };
        };
        const std::vector<uint8_t> edge = Plane(edgeFrom(kRow + 1));
        const std::vector<uint8_t> raised = Plane(edgeFrom(kRow));
        EXPECT_EQ(Filtered(raised, level, &edge, &edge), Filtered(raised, level))
            << CpuLevelName(level) << ": an edge moved by a row";
        // A band of a smooth picture 3 levels apart whose edge lies two rows lower than in the
        // frames around (banding): two rows a few levels off, no streak.
        const auto bandFrom = [](int edgeRow) {
            return [edgeRow](int x, int y) { return (y < edgeRow ? 100 : 103) + x / 20; };
        };
        const std::vector<uint8_t> band = Plane(bandFrom(kRow));
        const std::vector<uint8_t> lowered = Plane(bandFrom(kRow + 2));
        EXPECT_EQ(Filtered(lowered, level, &band, &band), Filtered(lowered, level))
            << CpuLevelName(level) << ": a band's edge moved by two rows";
        // An overexposed sky, clipped at white in the frames around, where the current frame
        // dips a few levels below: the frames around show no picture there.
        const std::vector<uint8_t> sky = Plane([](int, int) { return 255; });
        const std::vector<uint8_t> dipped =
            Plane([](int x, int y) { return y == kRow && (x == 10 || x == 40) ? 249 : 255; });
        EXPECT_EQ(Filtered(dipped, level, &sky, &sky), dipped)
            << CpuLevelName(level) << ": below a clipped sky";
    }
}

// Tape damages the same rows for many frames (a crease, a clogged head): a two-row dropout in
// the frames before and after, and in those two away or not, at the rows where the current
// frame is clean. To the frames around the clean rows look like a streak of their own; their
// value does not fit the current frame's rows around, and the frame stays as it is.
TEST(RepairThirdRound, DamageOfTheFramesAroundIsNotCopiedIntoACleanFrame) {
    const auto dropout = [](const Picture &picture, int value, int rows) {
        return [picture, value, rows](int x, int y) {
            return y >= kRow && y < kRow + rows && OnStreak(x) ? value : picture(x, y);
        };
    };
    const struct {
        const char *what;
        Picture picture;
        int dropout;
        int rows;
    } cases[] = {{"white over texture", Texture, 235, 2},
                 {"black over texture", Texture, 16, 2},
                 {"white over a smooth picture", Smooth, 235, 2},
                 {"black over a smooth picture", Smooth, 0, 2},
                 {"one row white over texture", Texture, 235, 1},
                 {"one row black over texture", Texture, 16, 1},
                 {"one row white over a smooth picture", Smooth, 255, 1},
                 {"one row black over a smooth picture", Smooth, 0, 1}};
    for (const CpuLevel level : kLevels) {
        for (const auto &c : cases) {
            const std::vector<uint8_t> clean = Plane(c.picture);
            const std::vector<uint8_t> damaged = Plane(dropout(c.picture, c.dropout, c.rows));
            const std::string name = std::string(CpuLevelName(level)) + ": " + c.what;
            EXPECT_EQ(Filtered(clean, level, &damaged, &damaged), clean) << name;
            EXPECT_EQ(Filtered(clean, level, &damaged, &damaged, &damaged, &damaged), clean)
                << name << ", damaged two away as well";
        }
    }
}
