// Tape's dropouts by field for the quality benchmark's interlaced clips: on a flat clip
// without grain every changed sample is damage, so each shape can be read off the rows.
#include "quality/clip_damage.h"
#include "quality/tape_damage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <utility>

using namespace torvane::quality;

namespace {

constexpr int kWidth = 180, kHeight = 96, kFrames = 10;
constexpr uint8_t kGrey = 128;

PlanarClip Tape(DamageKind kind, uint64_t seed) {
    PlanarClip clip;
    clip.width = kWidth;
    clip.height = kHeight;
    clip.frames = kFrames;
    clip.samples.assign(clip.PlaneSamples() * kPlanesPerFrame * kFrames, kGrey);
    DamageClip(clip, kind, seed, false);
    return clip;
}

uint8_t At(const PlanarClip &clip, int f, int p, int x, int y) {
    return clip.Plane(f, p)[size_t(y) * kWidth + size_t(x)];
}

// Rows of each frame with any damaged sample.
std::set<std::pair<int, int>> DamagedRows(const PlanarClip &clip) {
    std::set<std::pair<int, int>> rows;
    for (int f = 0; f < kFrames; ++f) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (At(clip, f, 0, x, y) != kGrey) {
                    rows.insert({f, y});
                    break;
                }
            }
        }
    }
    return rows;
}

TEST(QualityTapeDamage, KindsParseAndAreDeterministic) {
    const struct {
        const char *name;
        DamageKind kind;
    } cases[] = {{"impulse", DamageKind::Impulse},
                 {"tape-single", DamageKind::TapeSingle},
                 {"tape-continued", DamageKind::TapeContinued},
                 {"tape-stuck", DamageKind::TapeStuck},
                 {"tape-burst", DamageKind::TapeBurst},
                 {"tape-mix", DamageKind::TapeMix}};
    for (const auto &c : cases) {
        DamageKind kind = DamageKind::Grain;
        ASSERT_TRUE(ParseDamageKind(c.name, kind)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        const PlanarClip once = Tape(kind, 5);
        EXPECT_EQ(once.samples, Tape(kind, 5).samples) << c.name;
        EXPECT_NE(once.samples, Tape(kind, 6).samples) << c.name;
        const auto rows = DamagedRows(once);
        ASSERT_FALSE(rows.empty()) << c.name;
        EXPECT_EQ(rows.count({0, 0}) + rows.count({0, kHeight - 1}), 0u) << c.name;
    }
}

// Every channel of a dropout is the same, and the tail right of a white or black core is off
// by no more at each sample than at the one before, brighter or darker throughout, until it
// reaches the picture.
TEST(QualityTapeDamage, TailsFadeToTheRight) {
    const PlanarClip clip = Tape(DamageKind::TapeSingle, 3);
    int tails = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (int y = 1; y + 1 < kHeight; ++y) {
            for (int x = 0; x + 1 < kWidth; ++x) {
                for (int p = 1; p < kPlanesPerFrame; ++p) {
                    ASSERT_EQ(At(clip, f, p, x, y), At(clip, f, 0, x, y));
                }
                const uint8_t core = At(clip, f, 0, x, y);
                const uint8_t next = At(clip, f, 0, x + 1, y);
                if ((core != 0 && core != 255) || next == 0 || next == 255 || next == kGrey) {
                    continue;
                }
                // x is a core's last sample, x + 1 its tail's first.
                ++tails;
                int off = std::abs(next - kGrey);
                const bool bright = next > kGrey;
                // Up to the picture, or to another dropout's core painted over the tail.
                for (int t = x + 2; t < kWidth; ++t) {
                    const int value = At(clip, f, 0, t, y);
                    if (value == kGrey || value == 0 || value == 255) {
                        break;
                    }
                    EXPECT_EQ(value > kGrey, bright) << "frame " << f << " row " << y << " x " << t;
                    EXPECT_LE(std::abs(value - kGrey), off) << "frame " << f << " row " << y << " x " << t;
                    off = std::abs(value - kGrey);
                }
            }
        }
    }
    EXPECT_GT(tails, 10);
}

// A continued dropout: each damaged row has a damaged row two away (the same field's next or
// previous line) under its core, at the same level unless a later tail was painted over it;
// the row between is the other field's and is found clean under some pair.
TEST(QualityTapeDamage, ContinuedDropoutsLandTwoFrameRowsApart) {
    const PlanarClip clip = Tape(DamageKind::TapeContinued, 4);
    const auto rows = DamagedRows(clip);
    int cleanBetween = 0;
    for (const auto &[f, y] : rows) {
        bool sameLevel = false;
        for (const int partner : {y - 2, y + 2}) {
            for (int x = 0; x < kWidth && partner > 0 && partner + 1 < kHeight; ++x) {
                const uint8_t v = At(clip, f, 0, x, y);
                const uint8_t w = At(clip, f, 0, x, partner);
                // The partner's core, or a later dropout's tail painted over it.
                sameLevel = sameLevel || ((v == 0 || v == 255) && w != kGrey && (w == v || (w != 0 && w != 255)));
            }
        }
        EXPECT_TRUE(sameLevel) << "frame " << f << ", row " << y;
        cleanBetween += rows.count({f, y + 2}) && !rows.count({f, y + 1});
    }
    EXPECT_GT(cleanBetween, 0);
}

// A worn head: every burst lies in the one field the seed names, for the whole clip; both
// fields are named by some seed.
TEST(QualityTapeDamage, BurstsDamageOneFieldOnly) {
    std::set<int> fields;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const int worn = WornField(seed);
        fields.insert(worn);
        const auto rows = DamagedRows(Tape(DamageKind::TapeBurst, seed));
        ASSERT_FALSE(rows.empty());
        for (const auto &[f, y] : rows) {
            EXPECT_EQ(y % 2, worn) << "seed " << seed << ", frame " << f << ", row " << y;
        }
    }
    EXPECT_EQ(fields.size(), 2u);
}

// Stuck streaks repeat sample for sample at the same place over three frames or more, and
// some leave a frame clean between two that hold them.
TEST(QualityTapeDamage, StuckStreaksRepeatAtTheSameRows) {
    const PlanarClip clip = Tape(DamageKind::TapeStuck, 2);
    int repeated = 0, clearedForOne = 0;
    for (int f = 1; f + 1 < kFrames; ++f) {
        for (int y = 1; y + 1 < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t v = At(clip, f, 0, x, y);
                if (v != kGrey && At(clip, f - 1, 0, x, y) == v && At(clip, f + 1, 0, x, y) == v) {
                    ++repeated;
                }
                const uint8_t before = At(clip, f - 1, 0, x, y);
                if ((before == 0 || before == 255) && At(clip, f + 1, 0, x, y) == before &&
                    v == kGrey) {
                    ++clearedForOne;
                }
            }
        }
    }
    EXPECT_GT(repeated, 0);
    EXPECT_GT(clearedForOne, 0);
}

} // namespace
