// Frames from a pool come back to it when their last reference drops, and never sooner: the
// encoder may hold a frame (its own reference) while the next ones are made.
#include "engines/native_engine.h"
#include "filtering/frame_layout.h"
#include "frames/frame_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

using namespace torvane::video_tool;

namespace {

std::vector<const uint8_t *> Planes(const AVFrame &frame) {
    std::vector<const uint8_t *> planes;
    for (int p = 0; p < AV_NUM_DATA_POINTERS && frame.data[p] != nullptr; ++p) {
        planes.push_back(frame.data[p]);
    }
    return planes;
}

// Calls visit(row, bytes) for every row of every plane, its bytes of samples.
template <typename Visit> void ForEachRow(const AVFrame &frame, Visit visit) {
    const AVPixelFormat format = AVPixelFormat(frame.format);
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(format);
    for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
        const bool chroma = p == 1 || p == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(frame.height, d->log2_chroma_h) : frame.height;
        const int bytes = av_image_get_linesize(format, frame.width, p);
        for (int y = 0; y < rows; ++y) {
            visit(frame.data[p] + ptrdiff_t(y) * frame.linesize[p], bytes);
        }
    }
}

void Fill(AVFrame *frame, uint8_t value) {
    ForEachRow(*frame,
               [value](uint8_t *row, int bytes) { std::memset(row, value, size_t(bytes)); });
}

// Whether every sample byte is value.
bool Holds(const AVFrame &frame, uint8_t value) {
    bool all = true;
    ForEachRow(frame, [&](const uint8_t *row, int bytes) {
        for (int x = 0; x < bytes; ++x) {
            all = all && row[x] == value;
        }
    });
    return all;
}

Frame RefTo(const AVFrame &frame) {
    Frame ref = NewFrame();
    EXPECT_GE(av_frame_ref(ref.get(), &frame), 0);
    return ref;
}

struct PoolCase {
    AVPixelFormat format;
    int width, height;
};

TEST(FramePool, BuffersComeBackOnlyWhenTheLastReferenceDrops) {
    const PoolCase cases[] = {
        {AV_PIX_FMT_YUV422P10LE, 3840, 2160},
        {AV_PIX_FMT_YUV420P, 63, 47},
        {AV_PIX_FMT_BGRA, 64, 48},
        {AV_PIX_FMT_GRAY16LE, 5, 3},
        {AV_PIX_FMT_YUVA444P12LE, 17, 9},
    };
    for (const PoolCase &c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        FramePool pool;
        Frame first = pool.Take(c.format, c.width, c.height);
        ASSERT_EQ(first->format, c.format);
        ASSERT_EQ(first->width, c.width);
        ASSERT_EQ(first->height, c.height);
        ASSERT_EQ(Planes(*first).size(), size_t(av_pix_fmt_count_planes(c.format)));
        EXPECT_TRUE(av_frame_is_writable(first.get()));
        const std::vector<const uint8_t *> firstPlanes = Planes(*first);

        // Released: its buffers are the next frame's.
        first.reset();
        Frame second = pool.Take(c.format, c.width, c.height);
        EXPECT_EQ(Planes(*second), firstPlanes);

        // Held by another reference, as the encoder holds a frame: the next frame has buffers
        // of its own, and writing it leaves the held one as it was.
        Fill(second.get(), 0x5a);
        Frame held = RefTo(*second);
        second.reset();
        Frame third = pool.Take(c.format, c.width, c.height);
        EXPECT_NE(Planes(*third), firstPlanes);
        Fill(third.get(), 0xa5);
        EXPECT_TRUE(Holds(*held, 0x5a));

        // Once that reference drops too, its buffers come back.
        held.reset();
        Frame fourth = pool.Take(c.format, c.width, c.height);
        EXPECT_EQ(Planes(*fourth), firstPlanes);
    }
}

TEST(FramePool, AnotherSizeGetsFramesOfItsSizeAndLeavesEarlierOnesValid) {
    FramePool pool;
    Frame small = pool.Take(AV_PIX_FMT_YUV420P, 16, 8);
    Fill(small.get(), 7);
    Frame large = pool.Take(AV_PIX_FMT_YUV444P16LE, 640, 480);
    EXPECT_EQ(large->format, AV_PIX_FMT_YUV444P16LE);
    EXPECT_EQ(large->width, 640);
    EXPECT_GE(large->linesize[0], 640 * 2);
    Fill(large.get(), 9);
    EXPECT_TRUE(Holds(*small, 7));
}

// The native engine's filtered frames, the ones handed to the encoder, come from its pool.
// (Each frame filtered at once: without the temporal repair, which holds one back.)
TEST(FramePool, NativeEngineReusesFilteredFramesTheEncoderLetGo) {
    const AVPixelFormat format = AV_PIX_FMT_YUV422P10LE;
    FrameLayout layout;
    ASSERT_TRUE(DescribeFilterable(format, 64, 48, &layout));
    ToolOptions options;
    options.temporal = false;
    NativeEngine engine(layout, options, false);
    FramePool sources;
    auto filterOne = [&](uint8_t value) {
        Frame source = sources.Take(format, 64, 48);
        Fill(source.get(), value); // flat, and in 10-bit range: the filtered frame is the same
        std::vector<FilteredFrame> ready;
        engine.Push(std::move(source), &ready);
        EXPECT_EQ(ready.size(), 1u);
        return std::move(ready.front().filtered);
    };

    Frame first = filterOne(1);
    const std::vector<const uint8_t *> firstPlanes = Planes(*first);
    Frame heldByEncoder = RefTo(*first);
    first.reset();
    Frame second = filterOne(2);
    EXPECT_NE(Planes(*second), firstPlanes);
    EXPECT_TRUE(Holds(*heldByEncoder, 1));
    EXPECT_TRUE(Holds(*second, 2));

    heldByEncoder.reset();
    Frame third = filterOne(3);
    EXPECT_EQ(Planes(*third), firstPlanes);
    EXPECT_TRUE(Holds(*third, 3));
}

// With the temporal repair a frame waits for the two after it, so the engine holds the two
// before it too: five sources at a time from one pool, as the converter's frames are. Each
// comes out once, in order, the last two at Finish, with its own samples and time, none of
// them overwritten by the frames taken after it.
TEST(FramePool, NativeEngineHoldsTheFramesAroundApart) {
    const AVPixelFormat format = AV_PIX_FMT_YUV420P;
    FrameLayout layout;
    ASSERT_TRUE(DescribeFilterable(format, 64, 48, &layout));
    ToolOptions options;
    ASSERT_TRUE(options.temporal);
    NativeEngine engine(layout, options, false);
    FramePool sources;
    std::vector<FilteredFrame> out;
    const auto take = [&out](std::vector<FilteredFrame> *ready) {
        for (FilteredFrame &frame : *ready) {
            out.push_back(std::move(frame));
        }
    };
    constexpr int kFrames = 5;
    for (int value = 1; value <= kFrames; ++value) {
        Frame source = sources.Take(format, 64, 48);
        Fill(source.get(), uint8_t(value)); // flat, and unlike its neighbours: kept as it is
        source->pts = value;
        std::vector<FilteredFrame> ready;
        engine.Push(std::move(source), &ready);
        EXPECT_EQ(ready.size(), value <= 2 ? 0u : 1u) << "frame " << value;
        take(&ready);
    }
    std::vector<FilteredFrame> ready;
    engine.Finish(&ready);
    EXPECT_EQ(ready.size(), 2u);
    take(&ready);

    ASSERT_EQ(out.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(out[size_t(i)].source->pts, i + 1);
        EXPECT_EQ(out[size_t(i)].filtered->pts, i + 1);
        EXPECT_TRUE(Holds(*out[size_t(i)].source, uint8_t(i + 1)));
        EXPECT_TRUE(Holds(*out[size_t(i)].filtered, uint8_t(i + 1)));
    }
}

} // namespace
