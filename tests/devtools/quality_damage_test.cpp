// The quality benchmark's damage kinds that pair streaks or span the frame: each is
// checked against the grain clip of the same seed, which lies beneath it sample for sample.
#include "quality/clip_damage.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace torvane::quality;

namespace {

constexpr int kWidth = 160, kHeight = 90, kFrames = 4;

PlanarClip GreyClip() {
    PlanarClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.frames = kFrames;
    clip.samples.assign(clip.PlaneSamples() * kPlanesPerFrame * kFrames, 128);
    return clip;
}

PlanarClip Damaged(DamageKind kind, uint64_t seed) {
    PlanarClip clip = GreyClip();
    DamageClip(clip, kind, seed);
    return clip;
}

// Rows of each frame where some sample of some channel differs from the grain clip.
std::set<std::pair<int, int>> DamagedRows(const PlanarClip &damaged, const PlanarClip &grain) {
    std::set<std::pair<int, int>> rows;
    for (int f = 0; f < kFrames; ++f) {
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const size_t i = size_t(y) * kWidth + size_t(x);
                    if (damaged.Plane(f, p)[i] != grain.Plane(f, p)[i]) {
                        rows.insert({f, y});
                    }
                }
            }
        }
    }
    return rows;
}

TEST(QualityDamage, NamesOfTheNewKindsParse) {
    const struct {
        const char *name;
        DamageKind kind;
    } cases[] = {{"adjacent", DamageKind::Adjacent},
                 {"two-apart", DamageKind::TwoApart},
                 {"dropout", DamageKind::Dropout}};
    for (const auto &c : cases) {
        DamageKind kind = DamageKind::Grain;
        EXPECT_TRUE(ParseDamageKind(c.name, kind)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

// Every damaged row of a paired kind has a damaged partner row `gap` rows above or below;
// with two rows apart, a pair's partners have a row between them that no streak of that
// pair touches, so at least one such clean middle row is found.
TEST(QualityDamage, PairedStreaksLieTheirGapApart) {
    const struct {
        DamageKind kind;
        int gap;
    } cases[] = {{DamageKind::Adjacent, 1}, {DamageKind::TwoApart, 2}};
    const PlanarClip grain = Damaged(DamageKind::Grain, 7);
    for (const auto &c : cases) {
        const auto rows = DamagedRows(Damaged(c.kind, 7), grain);
        ASSERT_FALSE(rows.empty());
        int cleanMiddles = 0;
        for (const auto &[f, y] : rows) {
            EXPECT_TRUE(rows.count({f, y - c.gap}) || rows.count({f, y + c.gap}))
                << "gap " << c.gap << ", frame " << f << ", row " << y;
            cleanMiddles += c.gap == 2 && rows.count({f, y + 2}) && !rows.count({f, y + 1});
        }
        if (c.gap == 2) {
            EXPECT_GT(cleanMiddles, 0);
        }
        EXPECT_EQ(rows.count({0, 0}) + rows.count({0, kHeight - 1}), 0u);
    }
}

// A dropout sets a whole row, every channel, to white or to black.
TEST(QualityDamage, DropoutsCoverTheFullWidthInWhiteOrBlack) {
    const PlanarClip damaged = Damaged(DamageKind::Dropout, 3);
    const auto rows = DamagedRows(damaged, Damaged(DamageKind::Grain, 3));
    ASSERT_FALSE(rows.empty());
    for (const auto &[f, y] : rows) {
        const uint8_t level = damaged.Plane(f, 0)[size_t(y) * kWidth];
        ASSERT_TRUE(level == 0 || level == 255) << "frame " << f << ", row " << y;
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            for (int x = 0; x < kWidth; ++x) {
                EXPECT_EQ(damaged.Plane(f, p)[size_t(y) * kWidth + size_t(x)], level)
                    << "frame " << f << ", row " << y << ", x " << x;
            }
        }
    }
}

} // namespace

// Without grain the clean picture lies beneath the damage, on the same rows as with grain.
TEST(QualityDamage, WithoutGrainTheSameRowsAreDamagedOnTheCleanClip) {
    for (const DamageKind kind : {DamageKind::Standard, DamageKind::TwoRow}) {
        PlanarClip bare = GreyClip();
        DamageClip(bare, kind, 7, false);
        PlanarClip grain = GreyClip();
        DamageClip(grain, DamageKind::Grain, 7);
        const auto bareRows = DamagedRows(bare, GreyClip());
        EXPECT_FALSE(bareRows.empty());
        EXPECT_EQ(bareRows, DamagedRows(Damaged(kind, 7), grain));
        PlanarClip grainOnly = GreyClip();
        DamageClip(grainOnly, DamageKind::Grain, 7, false);
        EXPECT_EQ(grainOnly.samples, GreyClip().samples);
    }
}
