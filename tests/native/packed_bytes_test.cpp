// Each byte position of a packed pixel keeps to its own threshold, and the untouched one is
// never changed, at every kernel level.
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace torvane;

constexpr int kWidth = 37, kHeight = 12; // whole vectors and a tail at every level

// Every byte of every column alternates between two values down the frame: a spike at
// every tested row, which any threshold above 0 replaces.
std::vector<uint8_t> Alternating() {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (size_t i = 0; i < size_t(kWidth) * 4; ++i) {
            frame[size_t(y) * kWidth * 4 + i] = uint8_t(y % 2 ? 200 - i % 7 : 10 + i % 5);
        }
    }
    return frame;
}

TEST(PackedBytes, ThresholdAndUntouchedByteByPosition) {
    const struct {
        PackedThresholds thresholds;
        bool changes[4]; // whether the byte at each position is filtered
    } cases[] = {
        {{{255, 255, 255, 255}, 3}, {true, true, true, false}},
        {{{255, 255, 255, 255}, 0}, {false, true, true, true}},
        {{{255, 255, 255, 255}, 1}, {true, false, true, true}},
        {{{255, 255, 255, 255}, -1}, {true, true, true, true}},
        {{{255, 0, 255, 255}, 2}, {true, false, false, true}},
    };
    const std::vector<uint8_t> source = Alternating();
    for (const auto &c : cases) {
        for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
            for (const Mode mode : {Mode::Open, Mode::Closed}) {
                FilterOptions options;
                options.mode = mode;
                options.threads = 1;
                options.maxLevel = level;
                NativeFilter filter(options);
                std::vector<uint8_t> destination(source.size());
                ASSERT_TRUE(filter.FilterPacked(
                    {source.data(), kWidth * 4, destination.data(), kWidth * 4, kWidth, kHeight},
                    c.thresholds));
                for (size_t i = 0; i < source.size(); ++i) {
                    const int row = int(i / (kWidth * 4));
                    const bool tested = row >= 1 && row <= kHeight - 2;
                    const bool expectChange = tested && c.changes[i % 4];
                    ASSERT_EQ(destination[i] != source[i], expectChange)
                        << "byte " << i % 4 << " of pixel " << (i % (kWidth * 4)) / 4 << ", row "
                        << row << ", untouched " << c.thresholds.untouchedByte << ", "
                        << CpuLevelName(filter.level()) << ", " << ModeName(mode);
                }
            }
        }
    }
}

} // namespace
