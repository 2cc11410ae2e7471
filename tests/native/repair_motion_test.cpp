// The repair mode along the picture's motion, on small panned frames at its defaults, at every
// kernel level, on planes of 8 and 10 bits and on packed pixels: a two-row streak of the current
// frame is taken from the frames before and after where they show the same picture moved; a streak
// the frames around show at the same rows over a clean current frame, and a clean moving picture,
// stay as they are.
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace torvane;

constexpr int kWidth = 96, kHeight = 24, kRow = 9;

using Picture = std::function<int(int x, int y)>;

// A textured picture, smooth enough that the spatial rule leaves it as it is.
int Texture(int x, int y) {
    return int(
        std::lround(120 + 45 * std::sin(0.41 * x + 0.23 * y) + 30 * std::sin(0.19 * x - 0.53 * y)));
}

// The picture panned by (dx, dy) pixels per frame, at frame `frame` (the current one is 0).
Picture Panned(int dx, int dy, int frame) {
    return [=](int x, int y) { return Texture(x - dx * frame, y - dy * frame); };
}

Picture WithStreak(const Picture &picture, int shift) {
    return [=](int x, int y) {
        return picture(x, y) + ((y == kRow || y == kRow + 1) && x >= 12 && x < 84 ? shift : 0);
    };
}

struct Layout {
    const char *name;
    bool packed;  // packed BGRA pixels with alpha untouched, each channel the picture
    int bitDepth; // of a plane: 8, or 10 in 16-bit samples (the picture's levels x4)
};

constexpr Layout kLayouts[] = {
    {"plane", false, 8}, {"10-bit plane", false, 10}, {"packed pixels", true, 8}};

// The frame's bytes: one byte a sample, or two in the machine's order for 10 bits.
std::vector<uint8_t> Frame(const Picture &picture, const Layout &layout) {
    const int channels = layout.packed ? 4 : 1, bytes = layout.bitDepth > 8 ? 2 : 1;
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * size_t(channels * bytes));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int v = picture(x, y);
            for (int c = 0; c < channels; ++c) {
                const int value = c == 3 ? 255 : v + 7 * c;
                const uint16_t sample = uint16_t((value < 0     ? 0
                                                  : value > 255 ? 255
                                                                : value)
                                                 << (layout.bitDepth - 8));
                const size_t at = (size_t(y) * kWidth + size_t(x)) * size_t(channels) + size_t(c);
                if (bytes == 2) {
                    std::memcpy(&frame[2 * at], &sample, 2);
                } else {
                    frame[at] = uint8_t(sample);
                }
            }
        }
    }
    return frame;
}

std::vector<uint8_t> Filtered(const Layout &layout, CpuLevel level, const std::vector<uint8_t> &in,
                              const std::vector<uint8_t> &previous,
                              const std::vector<uint8_t> &next) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.maxLevel = level;
    options.threads = 1;
    NativeFilter filter(options);
    std::vector<uint8_t> out(in.size());
    const int stride = layout.packed ? kWidth * 4 : layout.bitDepth > 8 ? kWidth * 2 : kWidth;
    const NeighbourFrames around{previous.data(), stride, next.data(), stride};
    if (layout.packed) {
        EXPECT_TRUE(filter.FilterPacked({in.data(), stride, out.data(), stride, kWidth, kHeight},
                                        PackedThresholds(), around));
    } else {
        EXPECT_TRUE(filter.FilterPlane(
            {in.data(), stride, out.data(), stride, kWidth, kHeight, layout.bitDepth}, 0, around));
    }
    return out;
}

constexpr CpuLevel kLevels[] = {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2};

const struct { int dx, dy; } kMotions[] = {{3, 0}, {-2, 0}, {2, 1}, {-3, -1}};

// A two-row streak, bright or dark, on a panned picture: the spatial rule leaves it, and the
// frames around it moved give back the clean picture.
TEST(RepairAlongMotion, ATwoRowStreakOnAPannedPictureIsTakenFromTheMovedFrames) {
    for (const Layout &layout : kLayouts) {
        for (const auto &motion : kMotions) {
            for (const int shift : {80, -70}) {
                const std::vector<uint8_t> clean = Frame(Panned(motion.dx, motion.dy, 0), layout);
                const std::vector<uint8_t> damaged =
                    Frame(WithStreak(Panned(motion.dx, motion.dy, 0), shift), layout);
                const std::vector<uint8_t> previous =
                    Frame(Panned(motion.dx, motion.dy, -1), layout);
                const std::vector<uint8_t> next = Frame(Panned(motion.dx, motion.dy, 1), layout);
                for (const CpuLevel level : kLevels) {
                    EXPECT_EQ(Filtered(layout, level, damaged, previous, next), clean)
                        << layout.name << ", " << CpuLevelName(level) << ": moving (" << motion.dx
                        << ", " << motion.dy << "), streak " << shift;
                }
            }
        }
    }
}

// What the frames around show at the same rows (tape's crease over several frames) is not
// copied into a clean current frame, and a clean moving picture stays as it is.
TEST(RepairAlongMotion, ACleanMovingFrameStaysAsItIs) {
    for (const Layout &layout : kLayouts) {
        for (const auto &motion : kMotions) {
            const std::vector<uint8_t> clean = Frame(Panned(motion.dx, motion.dy, 0), layout);
            const Picture before = Panned(motion.dx, motion.dy, -1);
            const Picture after = Panned(motion.dx, motion.dy, 1);
            const struct {
                const char *what;
                std::vector<uint8_t> previous, next;
            } cases[] = {{"clean around", Frame(before, layout), Frame(after, layout)},
                         {"a bright streak around", Frame(WithStreak(before, 80), layout),
                          Frame(WithStreak(after, 80), layout)},
                         {"a dark streak around", Frame(WithStreak(before, -70), layout),
                          Frame(WithStreak(after, -70), layout)}};
            for (const CpuLevel level : kLevels) {
                for (const auto &c : cases) {
                    EXPECT_EQ(Filtered(layout, level, clean, c.previous, c.next), clean)
                        << layout.name << ", " << CpuLevelName(level) << ": moving (" << motion.dx
                        << ", " << motion.dy << "), " << c.what;
                }
            }
        }
    }
}

} // namespace
