// Threads: the filter's own worker count, and several filters at once on several threads,
// each giving what one thread gives.
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace torvane;

std::vector<uint8_t> NoisyFrame(int width, int height, uint32_t seed) {
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
    uint32_t state = seed;
    for (uint8_t &byte : frame) {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(100 + (state >> 24) % 40);
    }
    return frame;
}

std::vector<uint8_t> Filtered(NativeFilter &filter, const std::vector<uint8_t> &source, int width,
                              int height) {
    std::vector<uint8_t> destination(source.size());
    EXPECT_TRUE(filter.FilterPacked(
        {source.data(), width * 4, destination.data(), width * 4, width, height}, {}));
    return destination;
}

TEST(Threads, CountAsAskedOrOnePerCore) {
    const unsigned cores = std::thread::hardware_concurrency();
    const struct {
        int asked, expected;
    } cases[] = {{1, 1},
                 {3, 3},
                 {16, 16},
                 {0, cores > 0 ? int(cores) : 1},
                 {-4, cores > 0 ? int(cores) : 1}};
    for (const auto &c : cases) {
        FilterOptions options;
        options.threads = c.asked;
        EXPECT_EQ(NativeFilter(options).threads(), c.expected) << "asked " << c.asked;
    }
}

TEST(Threads, SeveralFiltersAtOnceGiveWhatOneThreadGives) {
    constexpr int kWidth = 203, kHeight = 97, kInstances = 4, kFrames = 12;
    std::vector<std::vector<uint8_t>> sources, expected;
    FilterOptions single;
    single.threads = 1;
    NativeFilter reference(single);
    for (int i = 0; i < kInstances; ++i) {
        sources.push_back(NoisyFrame(kWidth, kHeight, uint32_t(i + 1)));
        expected.push_back(Filtered(reference, sources.back(), kWidth, kHeight));
    }
    std::vector<int> mismatches(kInstances, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < kInstances; ++i) {
        callers.emplace_back([&, i] {
            FilterOptions options;
            options.threads = 2 + i;
            NativeFilter filter(options);
            for (int frame = 0; frame < kFrames; ++frame) {
                mismatches[size_t(i)] +=
                    Filtered(filter, sources[size_t(i)], kWidth, kHeight) != expected[size_t(i)];
            }
        });
    }
    for (std::thread &caller : callers) {
        caller.join();
    }
    for (int i = 0; i < kInstances; ++i) {
        EXPECT_EQ(mismatches[size_t(i)], 0) << "instance " << i;
    }
}

} // namespace
