// Frames the filter cannot take are refused whole: false, and nothing written.
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace torvane;

TEST(RefusedFrames, PackedFramesWritingNothing) {
    std::vector<uint8_t> source(16 * 8 * 4, 7), destination(16 * 8 * 4 + 8, 0xEE);
    uint8_t *const out = destination.data();
    const uint8_t *const in = source.data();
    const struct {
        const char *what;
        PackedFrame frame;
        int untouchedByte;
    } cases[] = {
        {"null source", {nullptr, 64, out, 64, 16, 8}, 3},
        {"null destination", {in, 64, nullptr, 64, 16, 8}, 3},
        {"negative width", {in, 64, out, 64, -1, 8}, 3},
        {"negative height", {in, 64, out, 64, 16, -2}, 3},
        {"source stride below a row", {in, 60, out, 64, 16, 8}, 3},
        {"destination stride below a row", {in, 64, out, -63, 16, 8}, 3},
        {"in place", {out, 64, out, 64, 16, 8}, 3},
        {"destination starting on the source's last byte", {out, 64, out + 511, 64, 16, 8}, 3},
        {"untouched byte beyond the pixel", {in, 64, out, 64, 16, 8}, 4},
        {"untouched byte below -1", {in, 64, out, 64, 16, 8}, -2},
    };
    NativeFilter filter;
    for (const auto &c : cases) {
        PackedThresholds thresholds;
        thresholds.untouchedByte = c.untouchedByte;
        std::fill(destination.begin(), destination.end(), 0xEE);
        EXPECT_FALSE(filter.FilterPacked(c.frame, thresholds)) << c.what;
        EXPECT_EQ(std::count(destination.begin(), destination.end(), 0xEE),
                  ptrdiff_t(destination.size()))
            << c.what;
    }
}

TEST(RefusedFrames, PlanesByDepthAndAlignment) {
    std::vector<uint16_t> source(32 * 6, 3), destination(32 * 6 + 8, 0xEEEE);
    auto *const in8 = reinterpret_cast<const uint8_t *>(source.data());
    auto *const out8 = reinterpret_cast<uint8_t *>(destination.data());
    const struct {
        const char *what;
        PlaneFrame frame;
        bool accepted;
    } cases[] = {
        {"depth 7", {source.data(), 64, destination.data(), 64, 32, 6, 7}, false},
        {"depth 17", {source.data(), 64, destination.data(), 64, 32, 6, 17}, false},
        {"16-bit samples, odd stride",
         {source.data(), 65, destination.data(), 64, 32, 5, 10},
         false},
        {"16-bit samples, odd address", {in8 + 1, 64, destination.data(), 64, 31, 6, 16}, false},
        {"8-bit samples, odd stride and address", {in8 + 1, 63, out8 + 1, 65, 61, 6, 8}, true},
        {"empty, null pointers", {nullptr, 0, nullptr, 0, 0, 6, 12}, true},
        {"16-bit, stride of a row", {source.data(), 64, destination.data(), 64, 32, 6, 16}, true},
    };
    NativeFilter filter;
    for (const auto &c : cases) {
        EXPECT_EQ(filter.FilterPlane(c.frame, 100), c.accepted) << c.what;
    }
}

} // namespace
