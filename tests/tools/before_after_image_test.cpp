/*
 * Checks picture composition, the zoom factor and the region test, mostly on a 6 by 5 frame pair
 * whose pixels can be told apart. MakeFrames builds the noisy and filtered copies, the composition
 * tests pass them in with a layout, and At and ColourOf bring output bytes and input pixels to the
 * same Rgb form. Many positions below are literals derived from kSize, so the two must change
 * together.
 */
#include "before_after_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr FrameSize kSize{6, 5};

// The top byte is set to 0xEE, and ColourOf drops it, so a composer that let it into the RGB
// output would fail the comparisons.
uint32_t Bgra(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | 0xEE000000u;
}

struct Frames {
    std::vector<uint32_t> noisy, filtered;
};

// Every pixel distinct; the filtered copy differs by a known amount in a few samples.
Frames MakeFrames() {
    Frames f;
    // The 30 pixels run from (10, 100, 200) to (39, 129, 171), so no channel wraps.
    for (int32_t i = 0; i < kSize.width * kSize.height; ++i) {
        f.noisy.push_back(Bgra(uint8_t(10 + i), uint8_t(100 + i), uint8_t(200 - i)));
    }
    f.filtered = f.noisy;
    // Index 7 is column 1 of row 1; it goes from (17, 107, 193) to (14, 107, 233).
    f.filtered[7] = Bgra(10 + 7 - 3, 100 + 7, 200 - 7 + 40); // red -3, blue +40
    return f;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb At(const RgbImage &image, int32_t x, int32_t y) {
    const uint8_t *p = image.bytes.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

Rgb ColourOf(uint32_t bgra) {
    return {int(bgra >> 16 & 0xFF), int(bgra >> 8 & 0xFF), int(bgra & 0xFF)};
}

TEST(BeforeAfterImage, PanelsSideBySideWithGreySeparators) {
    const Frames f = MakeFrames();
    BeforeAfterLayout layout;
    layout.showDifference = true;
    layout.differenceGain = 8;
    layout.separatorWidth = 2;
    const RgbImage image = ComposeBeforeAfter(f.noisy.data(), f.filtered.data(), kSize, layout);

    ASSERT_EQ(image.width, 3 * 6 + 2 * 2);
    ASSERT_EQ(image.height, 5);
    const Rgb grey{kSeparatorGrey, kSeparatorGrey, kSeparatorGrey};
    for (int32_t y = 0; y < kSize.height; ++y) {
        for (int32_t x = 0; x < kSize.width; ++x) {
            const size_t i = size_t(y * kSize.width + x);
            EXPECT_EQ(At(image, x, y), ColourOf(f.noisy[i]));
            // Each panel starts 6 + 2 = 8 columns after the one before, hence the offsets 8 and
            // 16.
            EXPECT_EQ(At(image, 8 + x, y), ColourOf(f.filtered[i]));
            const Rgb removed = i == 7 ? Rgb{24, 0, 255} : Rgb{0, 0, 0}; // 3 x 8; 40 x 8 clips
            EXPECT_EQ(At(image, 16 + x, y), removed) << x << "," << y;
        }
        for (int32_t x : {6, 7, 14, 15}) {
            EXPECT_EQ(At(image, x, y), grey);
        }
    }
}

TEST(BeforeAfterImage, DetailRowEnlargesTheRegionAndOutlinesIt) {
    const Frames f = MakeFrames();
    BeforeAfterLayout layout;
    layout.separatorWidth = 1;
    layout.detail = {3, 2, 2, 1}; // columns 3-4 of row 2
    const int32_t zoom = DetailZoom(kSize, layout.detail);
    ASSERT_EQ(zoom, 3);
    const RgbImage image = ComposeBeforeAfter(f.noisy.data(), f.filtered.data(), kSize, layout);

    ASSERT_EQ(image.width, 2 * 6 + 1);
    ASSERT_EQ(image.height, 5 + 1 + 1 * zoom);
    for (int32_t y = 0; y < zoom; ++y) {
        for (int32_t x = 0; x < 2 * zoom; ++x) {
            // Three output columns share one source column: x 0 to 2 read column 3, x 3 to 5 read
            // column 4, both in row 2.
            const size_t i = size_t(2 * kSize.width + 3 + x / zoom);
            EXPECT_EQ(At(image, x, 6 + y), ColourOf(f.noisy[i]));
            EXPECT_EQ(At(image, 7 + x, 6 + y), ColourOf(f.filtered[i]));
        }
    }
    // Inside the region the frame shows; just outside it the white ring, then the black.
    EXPECT_EQ(At(image, 3, 2), ColourOf(f.noisy[2 * 6 + 3]));
    EXPECT_EQ(At(image, 2, 2), (Rgb{255, 255, 255}));
    // The right panel starts at column 7; its pixel (5, 1) is the ring's upper right corner, so
    // corners are drawn too.
    EXPECT_EQ(At(image, 7 + 5, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(image, 1, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(image, 7 + 4, 4), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(image, 0, 0), ColourOf(f.noisy[0]));
}

TEST(BeforeAfterImage, RegionMustLieInsideTheFrame) {
    EXPECT_TRUE(RegionFits({0, 0, 6, 5}, kSize));
    EXPECT_TRUE(RegionFits({5, 4, 1, 1}, kSize));
    EXPECT_FALSE(RegionFits({1, 0, 6, 5}, kSize));
    EXPECT_FALSE(RegionFits({0, 1, 6, 5}, kSize));
    EXPECT_FALSE(RegionFits({0, 0, 0, 5}, kSize));
    EXPECT_FALSE(RegionFits({-1, 0, 2, 2}, kSize));
    // The width gives 720 / 240 = 3, while the height would allow 480 / 100 = 4.
    EXPECT_EQ(DetailZoom({720, 480}, {0, 0, 240, 100}), 3);
    EXPECT_EQ(DetailZoom({720, 480}, {0, 0, 10, 10}), kMaxDetailZoom);
    EXPECT_EQ(DetailZoom({720, 480}, {0, 0, 700, 10}), 1);
}

} // namespace
