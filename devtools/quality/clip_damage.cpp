#include "clip_damage.h"

#include "tape_damage.h"

#include "damage_draws.h"
#include "seeded_random/split_mix.h"

#include <algorithm>
#include <cmath>

namespace torvane::quality {

using namespace torvane::seeded_random;

namespace {

constexpr uint64_t kGrainSalt = 0x4752414E31ull;

struct StreakMix {
    double perHundredRows; // streaks, or pairs of streaks where pairGap > 0
    int rows;              // 1 or 2
    int minShift, maxShift;
    bool logShift;      // shift drawn log-uniform (else uniform)
    bool whiteAndBlack; // a quarter of the streaks set to 255 or 0
    double impulsesPerPixel;
    int pairGap = 0;        // > 0: each streak has a partner this many rows below it
    bool dropouts = false;  // full width, set to 255 or 0 (half each)
};

StreakMix MixOf(DamageKind kind) {
    switch (kind) {
    case DamageKind::Faint:
        return {8.0, 1, 3, 12, false, false, 0.0};
    case DamageKind::TwoRow:
        return {4.0, 2, 8, 128, true, true, 0.0};
    case DamageKind::Adjacent:
        return {4.0, 1, 8, 128, true, true, 0.0, 1};
    case DamageKind::TwoApart:
        return {4.0, 1, 8, 128, true, true, 0.0, 2};
    case DamageKind::Dropout:
        return {2.0, 1, 0, 0, false, true, 0.0, 0, true};
    case DamageKind::Impulse:
        return {0.0, 1, 8, 128, true, true, 1.0 / 1000.0};
    default:
        return {8.0, 1, 8, 128, true, true, 1.0 / 2000.0};
    }
}

// One streak: where it lies, which channels it hits and how.
struct Streak {
    int x0 = 0, length = 0, y0 = 0;
    bool channels[kPlanesPerFrame] = {true, true, true};
    int setTo = -1; // 0 or 255, or -1: shifted by `shift`
    int shift = 0;
};

uint8_t ClampSample(double value) {
    return uint8_t(std::lround(std::min(255.0, std::max(0.0, value))));
}

double Gaussian(SplitMix &random) {
    const double u = 1.0 - random.Unit(); // (0, 1]
    const double v = random.Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

void AddGrain(PlanarClip &clip, int frame, uint64_t seed) {
    SplitMix random = FrameGenerator(seed ^ kGrainSalt, uint64_t(frame));
    uint8_t *planes[kPlanesPerFrame];
    for (int p = 0; p < kPlanesPerFrame; ++p) {
        planes[p] = clip.Plane(frame, p);
    }
    for (size_t i = 0; i < clip.PlaneSamples(); ++i) {
        const double shared = 3.0 * Gaussian(random);
        for (uint8_t *plane : planes) {
            plane[i] = ClampSample(plane[i] + shared + Gaussian(random));
        }
    }
}



Streak DrawStreak(const PlanarClip &clip, const StreakMix &mix, SplitMix &random) {
    Streak streak;
    if (mix.dropouts) {
        streak.length = clip.width;
        streak.y0 = random.Between(1, clip.height - 2);
        streak.setTo = random.Between(0, 1) ? 255 : 0;
        return streak;
    }
    // Room below for the streak's own rows and for a partner pairGap rows below it.
    const int below = mix.rows + mix.pairGap;
    streak.length = std::min(clip.width, LogUniform(random, 3, 400));
    streak.x0 = random.Between(0, clip.width - streak.length);
    streak.y0 = random.Between(1, clip.height - 1 - below);
    const double kind = random.Unit();
    if (mix.whiteAndBlack && kind >= 0.75) {
        streak.setTo = kind < 0.875 ? 255 : 0;
    } else {
        // Standard: 40 % all three channels, 20 % one, 15 % two (of the 75 %); faint: a third
        // each.
        const double share = mix.whiteAndBlack ? kind / 0.75 : kind;
        const int count = mix.whiteAndBlack ? (share < 0.4 / 0.75   ? 3
                                               : share < 0.6 / 0.75 ? 1
                                                                    : 2)
                                            : (share < 1.0 / 3   ? 1
                                               : share < 2.0 / 3 ? 2
                                                                 : 3);
        if (count < 3) {
            const int first = random.Between(0, 2);
            for (int p = 0; p < kPlanesPerFrame; ++p) {
                streak.channels[p] = p == first || (count == 2 && p == (first + 1) % 3);
            }
        }
    }
    const int magnitude = mix.logShift ? LogUniform(random, mix.minShift, mix.maxShift)
                                       : random.Between(mix.minShift, mix.maxShift);
    streak.shift = random.Between(0, 1) ? magnitude : -magnitude;
    return streak;
}

void PaintStreak(PlanarClip &clip, int frame, const Streak &streak, int rows) {
    for (int p = 0; p < kPlanesPerFrame; ++p) {
        if (!streak.channels[p]) {
            continue;
        }
        for (int y = streak.y0; y < streak.y0 + rows; ++y) {
            uint8_t *row = clip.Plane(frame, p) + size_t(y) * size_t(clip.width);
            for (int x = streak.x0; x < streak.x0 + streak.length; ++x) {
                row[x] = streak.setTo >= 0 ? uint8_t(streak.setTo)
                                           : ClampSample(row[x] + streak.shift);
            }
        }
    }
}

// A streak, and where the mix pairs them, an independent partner pairGap rows below that
// overlaps it in at least one column.
void AddStreak(PlanarClip &clip, int frame, const StreakMix &mix, SplitMix &random) {
    const Streak first = DrawStreak(clip, mix, random);
    PaintStreak(clip, frame, first, mix.rows);
    if (mix.pairGap == 0) {
        return;
    }
    Streak partner = DrawStreak(clip, mix, random);
    partner.y0 = first.y0 + mix.pairGap;
    const int lo = std::max(0, first.x0 - partner.length + 1);
    const int hi = std::min(clip.width - partner.length, first.x0 + first.length - 1);
    partner.x0 = random.Between(lo, hi);
    PaintStreak(clip, frame, partner, mix.rows);
}

void AddImpulses(PlanarClip &clip, int frame, double perPixel, SplitMix &random) {
    const int count = DrawCount(random, perPixel * double(clip.PlaneSamples()));
    for (int n = 0; n < count; ++n) {
        const int x = random.Between(0, clip.width - 1);
        const int y = random.Between(1, clip.height - 2);
        const int p = random.Between(0, kPlanesPerFrame - 1);
        clip.Plane(frame, p)[size_t(y) * size_t(clip.width) + size_t(x)] =
            uint8_t(random.Between(0, 255));
    }
}

bool IsTapeKind(DamageKind kind) {
    return kind == DamageKind::TapeSingle || kind == DamageKind::TapeContinued ||
           kind == DamageKind::TapeStuck || kind == DamageKind::TapeBurst ||
           kind == DamageKind::TapeMix;
}

} // namespace

bool ParseDamageKind(const std::string &text, DamageKind &kind) {
    const struct {
        const char *name;
        DamageKind kind;
    } kinds[] = {{"grain", DamageKind::Grain},
                 {"standard", DamageKind::Standard},
                 {"faint", DamageKind::Faint},
                 {"two-row", DamageKind::TwoRow},
                 {"adjacent", DamageKind::Adjacent},
                 {"two-apart", DamageKind::TwoApart},
                 {"dropout", DamageKind::Dropout},
                 {"impulse", DamageKind::Impulse},
                 {"tape-single", DamageKind::TapeSingle},
                 {"tape-continued", DamageKind::TapeContinued},
                 {"tape-stuck", DamageKind::TapeStuck},
                 {"tape-burst", DamageKind::TapeBurst},
                 {"tape-mix", DamageKind::TapeMix}};
    for (const auto &k : kinds) {
        if (text == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

void DamageClip(PlanarClip &clip, DamageKind kind, uint64_t seed, bool grain) {
    for (int frame = 0; frame < clip.frames; ++frame) {
        if (grain) {
            AddGrain(clip, frame, seed);
        }
        if (kind == DamageKind::Grain || clip.height < 4) {
            continue;
        }
        if (IsTapeKind(kind)) {
            AddTapeDamage(clip, frame, kind, seed);
            continue;
        }
        const StreakMix mix = MixOf(kind);
        SplitMix random = FrameGenerator(seed, uint64_t(frame));
        const int streaks = DrawCount(random, mix.perHundredRows * (clip.height - 2) / 100.0);
        for (int n = 0; n < streaks; ++n) {
            AddStreak(clip, frame, mix, random);
        }
        AddImpulses(clip, frame, mix.impulsesPerPixel, random);
    }
}

} // namespace torvane::quality
