// The quality benchmark's measures of harm: what a filter moves beside the damage, the
// pixels it changes in some channels but not all, and the pixels it changes at all.
#include "quality/clip_metrics.h"

#include <gtest/gtest.h>

using namespace torvane::quality;

namespace {

PlanarClip FlatClip(uint8_t level) {
    PlanarClip clip;
    clip.width = 4;
    clip.height = 2;
    clip.frames = 1;
    clip.samples.assign(clip.PlaneSamples() * kPlanesPerFrame, level);
    return clip;
}

// Reference and output flat at 100; the input damaged at pixel 0 (every channel).
// Each case changes the output and names what must be counted.
TEST(QualityMeasure, CountsHarmBesideTheDamageAndPartlyChangedPixels) {
    const struct {
        const char *what;
        int pixel;
        int channels; // how many of the three, from the first plane
        uint8_t to;
        uint64_t undamagedMoved8, partlyChanged;
    } cases[] = {
        {"nothing changed", 1, 0, 100, 0, 0},
        {"an undamaged pixel moved by 8 in one channel", 1, 1, 108, 1, 1},
        {"an undamaged pixel moved by 7 in two channels", 2, 2, 107, 0, 1},
        {"an undamaged pixel moved by 9 in all three", 3, 3, 109, 3, 0},
        {"the damaged pixel's one channel left as it was", 0, 1, 180, 0, 1},
    };
    const PlanarClip reference = FlatClip(100);
    PlanarClip input = FlatClip(100);
    for (int p = 0; p < kPlanesPerFrame; ++p) {
        input.Plane(0, p)[0] = 180;
    }
    for (const auto &c : cases) {
        PlanarClip output = FlatClip(100);
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            output.Plane(0, p)[0] = 100; // the damage repaired
        }
        for (int p = 0; p < c.channels; ++p) {
            output.Plane(0, p)[c.pixel] = c.to;
        }
        const ClipMeasures m = MeasureClip(reference, input, output);
        EXPECT_EQ(m.undamaged, 7u * kPlanesPerFrame) << c.what;
        EXPECT_EQ(m.undamagedMoved8, c.undamagedMoved8) << c.what;
        EXPECT_EQ(m.pixels, 8u) << c.what;
        // The repaired pixel 0 changes in all three channels: never partly, unless a case
        // keeps one of them.
        EXPECT_EQ(m.partlyChanged, c.partlyChanged) << c.what;
    }
}

// On a clean clip (input = reference) every pixel the output differs in, in any channel,
// counts once as changed, and once as moved by 8 where some channel moves by 8 or more.
TEST(QualityMeasure, CountsChangedPixels) {
    const struct {
        const char *what;
        int channels; // how many of pixel 5's three, from the first plane
        int by;
        uint64_t changed, moved8;
    } cases[] = {
        {"nothing changed", 0, 0, 0, 0},
        {"one channel of one pixel changed", 1, 1, 1, 0},
        {"all three channels of one pixel changed", 3, 1, 1, 0},
        {"one channel moved by 7", 1, 7, 1, 0},
        {"one channel moved by 8", 1, 8, 1, 1},
        {"one channel moved down by 8", 1, -8, 1, 1},
        {"all three moved by 9: one pixel", 3, 9, 1, 1},
    };
    const PlanarClip clean = FlatClip(100);
    for (const auto &c : cases) {
        PlanarClip output = FlatClip(100);
        for (int p = 0; p < c.channels; ++p) {
            output.Plane(0, p)[5] = uint8_t(100 + c.by);
        }
        const ClipMeasures m = MeasureClip(clean, clean, output);
        EXPECT_EQ(m.changed, c.changed) << c.what;
        EXPECT_EQ(m.movedPixels8, c.moved8) << c.what;
        EXPECT_EQ(m.pixels, 8u) << c.what;
    }
}

} // namespace
