/*
 * Feeds raw frames through InjectStreaksIntoStream by way of temporary files and compares what
 * comes out with the same frames noised one at a time in memory. TestPattern makes the input,
 * FileHolding puts it in a file positioned at the start, and ContentsOf reads the result back. The
 * two cases cover whole frames, an empty input among them, and an input that ends partway through
 * a frame.
 */
#include "streaks/line_noise.h"
#include "streaks/streak_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace torvane::command_line;
using namespace torvane::streaks;

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr FrameSize kSize{24, 16};

std::vector<uint32_t> TestPattern(size_t frames) {
    std::vector<uint32_t> pixels(frames * PixelCount(kSize));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The sum wraps modulo 2^32, and as the multiplier is odd no two pixels here share a
        // value, so a dropped, repeated or swapped frame shows up in the comparison.
        pixels[i] = uint32_t(0x80402010u + i * 0x01030507u);
    }
    return pixels;
}

File FileHolding(const void *bytes, size_t count) {
    File file(std::tmpfile());
    if (count > 0) {
        EXPECT_EQ(std::fwrite(bytes, 1, count, file.get()), count);
    }
    std::rewind(file.get());
    return file;
}

std::vector<uint32_t> ContentsOf(std::FILE *file) {
    // The file may just have been written to, and C requires a reposition before reads follow
    // writes.
    std::rewind(file);
    std::vector<uint32_t> pixels;
    uint32_t pixel;
    while (std::fread(&pixel, sizeof pixel, 1, file) == 1) {
        pixels.push_back(pixel);
    }
    return pixels;
}

// What the stream should hold: each frame noised on its own, by its index.
std::vector<uint32_t> NoisedFrameByFrame(std::vector<uint32_t> pixels, size_t frames,
                                         const LineNoiseOptions &options) {
    ChangeMask changed;
    for (size_t i = 0; i < frames; ++i) {
        const BgraFrame frame{pixels.data() + i * PixelCount(kSize), kSize.width, kSize.height,
                              kSize.width};
        InjectLineNoise(options, i, frame, changed);
    }
    return pixels;
}

TEST(StreakStream, NFramesInGiveTheSameNFramesNoisedOut) {
    LineNoiseOptions options;
    options.streaksPer100Rows = 50;
    options.seed = 4;
    for (size_t frames : {size_t(0), size_t(1), size_t(3)}) {
        SCOPED_TRACE(frames);
        const std::vector<uint32_t> input = TestPattern(frames);
        File in = FileHolding(input.data(), input.size() * 4);
        File out(std::tmpfile());

        const StreamReport report = InjectStreaksIntoStream(in.get(), out.get(), kSize, options);
        EXPECT_EQ(report.error, "");
        EXPECT_EQ(report.framesWritten, frames);
        const std::vector<uint32_t> written = ContentsOf(out.get());
        EXPECT_EQ(written, NoisedFrameByFrame(input, frames, options));
        if (frames > 0) {
            EXPECT_NE(written, input);
        }
    }
}

TEST(StreakStream, ShortLastFrameIsReportedAndNotWritten) {
    const std::vector<uint32_t> input = TestPattern(3);
    // At four bytes a pixel a frame is 1536 bytes, so this keeps 3840: two frames and 768 bytes of
    // the third, which has index 2.
    const size_t twoAndAHalf = FrameBytes(kSize) * 2 + FrameBytes(kSize) / 2;
    File in = FileHolding(input.data(), twoAndAHalf);
    File out(std::tmpfile());

    const StreamReport report = InjectStreaksIntoStream(in.get(), out.get(), kSize, {});
    EXPECT_EQ(report.framesWritten, 2u);
    EXPECT_NE(report.error.find("inside frame 2"), std::string::npos) << report.error;
    EXPECT_EQ(ContentsOf(out.get()).size(), 2 * PixelCount(kSize));
}

} // namespace
