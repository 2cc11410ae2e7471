// The benchmark's repair mode by field: each field (even rows, odd rows) is filtered as a
// frame of its own, so a streak over two adjacent frame rows is a one-row streak in each
// field, and a dropout continued two rows down is a two-row streak within its field.
#include "quality/our_clip_filters.h"

#include <gtest/gtest.h>

using namespace torvane::quality;

namespace {

constexpr int kWidth = 64, kHeight = 32, kFrames = 3;

// A flat grey clip; in every frame a white streak over columns 10 to 49 of the given rows.
PlanarClip StreakedClip(std::initializer_list<int> rows) {
    PlanarClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.frames = kFrames;
    clip.samples.assign(clip.PlaneSamples() * kPlanesPerFrame * kFrames, 100);
    for (int f = 0; f < kFrames; ++f) {
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            for (const int y : rows) {
                for (int x = 10; x < 50; ++x) {
                    clip.Plane(f, p)[size_t(y) * kWidth + size_t(x)] = 255;
                }
            }
        }
    }
    return clip;
}

// Samples of the middle frame still white.
int WhiteLeft(const PlanarClip &clip) {
    int left = 0;
    for (int p = 0; p < kPlanesPerFrame; ++p) {
        for (size_t i = 0; i < clip.PlaneSamples(); ++i) {
            left += clip.Plane(1, p)[i] == 255;
        }
    }
    return left;
}

TEST(QualityFields, ByFieldTheStreaksOfEachFieldAreItsOwn) {
    const struct {
        const char *what;
        std::initializer_list<int> rows;
        bool byField;
        bool repaired;
    } cases[] = {
        {"one row, whole frame", {12}, false, true},
        {"one row, by field", {12}, true, true},
        {"two adjacent rows, by field: one row in each field", {12, 13}, true, true},
        {"two rows two apart, whole frame: two one-row streaks", {12, 14}, false, true},
        {"two adjacent rows, whole frame: a two-row streak", {12, 13}, false, false},
        {"two rows two apart, by field: a two-row streak of one field", {12, 14}, true, false},
    };
    for (const auto &c : cases) {
        OurFilterChoice choice;
        choice.name = "repair";
        choice.byField = c.byField;
        const PlanarClip input = StreakedClip(c.rows);
        PlanarClip output;
        RunOurFilter(choice, input, output);
        EXPECT_EQ(WhiteLeft(output) == 0, c.repaired)
            << c.what << ": " << WhiteLeft(output) << " white samples left";
        // Rows without the streak are left as they are.
        for (int y = 0; y < kHeight; ++y) {
            if (y >= 11 && y <= 15) {
                continue;
            }
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_EQ(output.Plane(1, 0)[size_t(y) * kWidth + size_t(x)], 100)
                    << c.what << ", row " << y << ", x " << x;
            }
        }
    }
}

} // namespace
