// After the MMX pass the x87 unit is usable again: its tag word shows every register empty
// and x87 arithmetic gives right results.
#include "module/engine/frame_pass.h"
#include "support/test_frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// FNSTENV stores the 28-byte environment; the tag word holds 2 bits per register, 11 = empty.
uint16_t X87TagWord() {
    struct {
        uint16_t control, unused0, status, unused1, tag, unused2;
        uint32_t pointers[4];
    } environment;
    static_assert(sizeof environment == 28, "protected-mode x87 environment");
    __asm__ volatile("fnstenv %0\n\t"
                     "fldenv %0" // FNSTENV masks all exceptions; put the control word back
                     : "+m"(environment));
    return environment.tag;
}

constexpr uint16_t kAllEmpty = 0xFFFF;

// Long double keeps the arithmetic on the x87 stack in both builds; on a stack left full
// by MMX the loads overflow and the result is NaN.
long double X87Arithmetic() {
    volatile long double a = 1.5L, b = 3.0L, c = 0.25L;
    return a * b + c;
}

TestFrame Spiky(int32_t width, int32_t height) {
    std::mt19937 rng(uint32_t(width * 1000 + height));
    TestFrame frame(width, height, width);
    FillSpiky(frame, rng);
    return frame;
}

TestFrame Flat(int32_t width, int32_t height) {
    TestFrame frame(width, height, width);
    for (uint32_t &p : frame.pixels) {
        p = MakePixel(40, 80, 120, 255);
    }
    return frame;
}

TEST(MmxState, TagWordProbeSeesMmxInUse) {
    ASSERT_EQ(X87TagWord(), kAllEmpty);
    uint16_t inUse = 0;
    __asm__ volatile("pxor %%mm0, %%mm0" ::: "memory");
    inUse = X87TagWord();
    __asm__ volatile("emms" ::: "memory");
    EXPECT_NE(inUse, kAllEmpty) << "an MMX instruction marks the registers valid";
    EXPECT_EQ(X87TagWord(), kAllEmpty);
}

TEST(MmxState, EmptyAfterEveryFrame) {
    struct Case {
        const char *what;
        TestFrame frame;
    };
    const Case cases[] = {
        {"spiky 33x20", Spiky(33, 20)}, {"flat 16x8, nothing fires", Flat(16, 8)},
        {"flat 1x4", Flat(1, 4)},       {"three rows", Spiky(8, 3)},
        {"zero width", Spiky(0, 6)},
    };
    for (const Case &c : cases) {
        TestFrame dst(c.frame.width, c.frame.height, c.frame.stride);
        FilterFrameMmx(24, 24, 32, c.frame.pixels.data(), dst.pixels.data(), c.frame.width,
                       c.frame.height, c.frame.stride);
        const uint16_t tags = X87TagWord();
        const bool arithmeticRight = X87Arithmetic() == 4.75L;
        if (tags != kAllEmpty) {
            __asm__ volatile("emms" ::: "memory"); // judge the next case on its own
        }
        EXPECT_EQ(tags, kAllEmpty) << c.what;
        EXPECT_TRUE(arithmeticRight) << c.what;
    }
}

} // namespace
