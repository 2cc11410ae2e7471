// Which formats the native library takes as they are, where their samples lie, and what the others
// become.
#include "filtering/frame_layout.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

using namespace torvane::video_tool;
using torvane::SampleRole;

namespace {

// The four numbers are byte offsets within a 4-byte pixel. untouched names the alpha or the
// padding byte, and alpha tells which of the two it is.
struct PackedCase {
    AVPixelFormat format;
    int red, green, blue, untouched;
    bool alpha;
};

TEST(PixelLayout, PackedRgbInEveryByteOrder) {
    // BGRA stores blue first, so red is 2, green 1, blue 0 and alpha 3. The formats with a 0 in
    // their name have the same offsets as their alpha twins and differ only in hasAlpha.
    const PackedCase cases[] = {
        {AV_PIX_FMT_BGRA, 2, 1, 0, 3, true},  {AV_PIX_FMT_RGBA, 0, 1, 2, 3, true},
        {AV_PIX_FMT_ARGB, 1, 2, 3, 0, true},  {AV_PIX_FMT_ABGR, 3, 2, 1, 0, true},
        {AV_PIX_FMT_BGR0, 2, 1, 0, 3, false}, {AV_PIX_FMT_RGB0, 0, 1, 2, 3, false},
        {AV_PIX_FMT_0RGB, 1, 2, 3, 0, false}, {AV_PIX_FMT_0BGR, 3, 2, 1, 0, false},
    };
    for (const PackedCase &c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        FrameLayout layout;
        // Asserted, not expected: the fields read below mean nothing if the format was refused.
        ASSERT_TRUE(DescribeFilterable(c.format, 5, 3, &layout));
        EXPECT_TRUE(layout.packed);
        EXPECT_EQ(layout.redByte, c.red);
        EXPECT_EQ(layout.greenByte, c.green);
        EXPECT_EQ(layout.blueByte, c.blue);
        EXPECT_EQ(layout.untouchedByte, c.untouched);
        EXPECT_EQ(layout.hasAlpha, c.alpha);
    }
}

TEST(PixelLayout, PlanesAtTheirOwnSizeAndDepth) {
    FrameLayout layout;
    ASSERT_TRUE(DescribeFilterable(AV_PIX_FMT_YUVA420P10, 63, 47, &layout));
    ASSERT_EQ(layout.planes.size(), 4u);
    const SampleRole roles[] = {SampleRole::Luma, SampleRole::Cb, SampleRole::Cr,
                                SampleRole::Untouched};
    // The odd size shows that chroma rounds up: (63 + 1) / 2 = 32 and (47 + 1) / 2 = 24. Alpha
    // keeps the full size.
    const int widths[] = {63, 32, 32, 63}, heights[] = {47, 24, 24, 47};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.planes[i].plane, int(i));
        EXPECT_EQ(layout.planes[i].role, roles[i]);
        EXPECT_EQ(layout.planes[i].width, widths[i]);
        EXPECT_EQ(layout.planes[i].height, heights[i]);
        EXPECT_EQ(layout.planes[i].bitDepth, 10);
    }
    EXPECT_TRUE(layout.hasAlpha);

    // Planar RGB keeps green in plane 0, blue in 1 and red in 2.
    ASSERT_TRUE(DescribeFilterable(AV_PIX_FMT_GBRP16, 4, 4, &layout));
    // The layout still held four planes from the call above, so a count of 3 also shows that each
    // call starts the list afresh.
    ASSERT_EQ(layout.planes.size(), 3u);
    // The list runs red, green, blue, whatever the storage order, so here the index differs from
    // the plane number.
    EXPECT_EQ(layout.planes[0].role, SampleRole::Red);
    EXPECT_EQ(layout.planes[0].plane, 2);
    EXPECT_EQ(layout.planes[1].role, SampleRole::Green);
    EXPECT_EQ(layout.planes[1].plane, 0);
    EXPECT_EQ(layout.planes[2].role, SampleRole::Blue);
    EXPECT_EQ(layout.planes[2].plane, 1);
}

// The first three formats stay as they are. The rest keep their depth and chroma subsampling but
// gain separate planes or native byte order. The big-endian row presumes a little-endian host,
// where AV_PIX_FMT_YUV420P10 means the LE format.
TEST(PixelLayout, OthersBecomeTheNearestFilterableFormat) {
    const struct {
        AVPixelFormat from, to;
    } cases[] = {
        {AV_PIX_FMT_YUV422P10, AV_PIX_FMT_YUV422P10},
        {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ420P},
        {AV_PIX_FMT_GRAY16, AV_PIX_FMT_GRAY16},
        {AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P},
        {AV_PIX_FMT_P010, AV_PIX_FMT_YUV420P10},
        {AV_PIX_FMT_YUV420P10BE, AV_PIX_FMT_YUV420P10},
        {AV_PIX_FMT_RGB24, AV_PIX_FMT_GBRP},
        {AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUV422P},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.from));
        // Comparing names instead of enum values makes a failure readable.
        EXPECT_STREQ(av_get_pix_fmt_name(NearestFilterable(c.from)), av_get_pix_fmt_name(c.to));
    }
}

TEST(PixelLayout, RefusesWhatTheEngineCannotTake) {
    FrameLayout layout;
    // RGBA64 is refused although 8-bit RGBA is taken: packed pixels must have one byte for each
    // channel.
    for (AVPixelFormat format :
         {AV_PIX_FMT_NV12, AV_PIX_FMT_YUYV422, AV_PIX_FMT_PAL8, AV_PIX_FMT_RGB24,
          AV_PIX_FMT_GBRPF32, AV_PIX_FMT_MONOWHITE, AV_PIX_FMT_YUV420P10BE, AV_PIX_FMT_RGBA64}) {
        SCOPED_TRACE(av_get_pix_fmt_name(format));
        EXPECT_FALSE(DescribeFilterable(format, 4, 4, &layout));
    }
}

} // namespace
