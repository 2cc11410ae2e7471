// What both frame passes share: small frames are copies, rows 0 and last, alpha and the
// pixels beyond the width come out as copied, the source stays untouched, flat stays flat.
#include "run_pass.h"
#include "support/test_frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(FramePasses, FramesBelowFourRowsAndZeroWidthAreExactCopies) {
    std::mt19937 rng(5);
    const int wide[3] = {255, 255, 255};
    for (int32_t height = 0; height <= 6; ++height) {
        for (int32_t width : {0, 1, 4, 5}) {
            TestFrame src(width, height, width + 2);
            FillSpiky(src, rng);
            // Only frames that must come out as copies go on: widths 1, 4 and 5 up to three rows,
            // and width 0 at each height. With width 0 the stride is still 2, so those rows hold
            // padding that has to be copied.
            if (height >= 4 && width > 0) {
                continue;
            }
            for (const NamedPass &p : kPasses) {
                EXPECT_EQ(RunPass(p.pass, src, wide).pixels, src.pixels)
                    << p.name << " " << width << "x" << height;
            }
        }
    }
}

TEST(FramePasses, BordersAlphaAndPaddingAreCopiedAndSourceUntouched) {
    std::mt19937 rng(17);
    for (int32_t width : {1, 6, 7}) {
        TestFrame src(width, 16, width + 3);
        FillSpiky(src, rng);
        const TestFrame before = src;
        for (const NamedPass &p : kPasses) {
            const int thresholds[3] = {255, 40, 7};
            const TestFrame dst = RunPass(p.pass, src, thresholds);
            EXPECT_EQ(src.pixels, before.pixels) << p.name;
            // A pass that only copied would satisfy the other checks of this test, so at least one
            // sample has to change.
            EXPECT_NE(dst.pixels, src.pixels) << p.name << ": spiky content should change";
            for (int32_t y = 0; y < src.height; ++y) {
                for (int32_t x = 0; x < src.stride; ++x) {
                    // Rows 1 to 14 within the width may change in colour, so there only the top
                    // byte, alpha, is compared; elsewhere the whole pixel is.
                    const bool filtered = x < src.width && y > 0 && y < src.height - 1;
                    if (filtered) {
                        EXPECT_EQ(dst.At(x, y) >> 24, src.At(x, y) >> 24)
                            << p.name << " alpha " << x << "," << y;
                    } else {
                        EXPECT_EQ(dst.At(x, y), src.At(x, y)) << p.name << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(FramePasses, FlatFrameIsUnchanged) {
    TestFrame src(9, 8, 10);
    for (uint32_t &p : src.pixels) {
        // The values 0 and 255 sit at the ends of the range, where a band of 127 either side is
        // cut off at 0 or 255; for 99 only the lower bound is cut off.
        p = MakePixel(0, 255, 99, 3);
    }
    const int thresholds[3] = {127, 127, 127};
    for (const NamedPass &p : kPasses) {
        EXPECT_EQ(RunPass(p.pass, src, thresholds).pixels, src.pixels) << p.name;
    }
}

} // namespace
