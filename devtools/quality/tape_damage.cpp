#include "tape_damage.h"

#include "damage_draws.h"
#include "seeded_random/split_mix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvane::quality {

using namespace torvane::seeded_random;

namespace {

constexpr uint64_t kTapeSalt = 0x54415045ull;     // per-frame dropouts
constexpr uint64_t kStuckSalt = 0x535455434Bull;  // the clip's stuck streaks
constexpr uint64_t kWornSalt = 0x574F524Eull;     // which field the worn head damages

// Dropouts per 100 frame rows and frame, for each shape; the mix has half of each.
constexpr double kSinglePerHundredRows = 6.0;
constexpr double kContinuedPerHundredRows = 3.0;
constexpr double kStuckPerHundredRows = 2.0;

struct TapeDropout {
    int y = 0, x0 = 0, length = 0;
    uint8_t level = 255; // 255 or 0 in every channel
    int tailLength = 0;  // samples right of the dropout; 0: none
    int tailShift = 0;   // the tail's first sample is this far off, fading to 0
};



// A dropout on row y: 3 to 200 samples long, white or black; three in four trail a tail of 4
// to 32 samples, bright or dark, starting 16 to 128 levels off.
TapeDropout DrawDropout(const PlanarClip &clip, int y, SplitMix &random) {
    TapeDropout d;
    d.y = y;
    d.length = std::min(clip.width, LogUniform(random, 3, 200));
    d.x0 = random.Between(0, clip.width - d.length);
    d.level = random.Between(0, 1) ? 255 : 0;
    if (random.Unit() < 0.75) {
        d.tailLength = random.Between(4, 32);
        const int magnitude = LogUniform(random, 16, 128);
        d.tailShift = random.Between(0, 1) ? magnitude : -magnitude;
    }
    return d;
}

void PaintDropout(PlanarClip &clip, int frame, const TapeDropout &d) {
    const int tailEnd = std::min(clip.width, d.x0 + d.length + d.tailLength);
    for (int p = 0; p < kPlanesPerFrame; ++p) {
        uint8_t *row = clip.Plane(frame, p) + size_t(d.y) * size_t(clip.width);
        std::fill(row + d.x0, row + d.x0 + d.length, d.level);
        for (int x = d.x0 + d.length; x < tailEnd; ++x) {
            // Sample i of the tail (from 0) is off by shift * (L - i) / (L + 1).
            const int i = x - d.x0 - d.length;
            const double shift = double(d.tailShift) * double(d.tailLength - i) /
                                 double(d.tailLength + 1);
            row[x] = uint8_t(std::clamp<long>(std::lround(row[x] + shift), 0, 255));
        }
    }
}

// A row of either field, leaving `below` rows under it within rows 1 to height - 2.
int DrawRow(const PlanarClip &clip, int below, SplitMix &random) {
    return random.Between(1, clip.height - 2 - below);
}

// A row of the given field (parity), from rows 1 to height - 2.
int DrawRowOfField(const PlanarClip &clip, int field, SplitMix &random) {
    const int first = field == 1 ? 1 : 2;
    const int count = (clip.height - 2 - first) / 2 + 1;
    return first + 2 * random.Between(0, count - 1);
}

void AddSingles(PlanarClip &clip, int frame, double perHundredRows, SplitMix &random) {
    const int count = DrawCount(random, perHundredRows * (clip.height - 2) / 100.0);
    for (int n = 0; n < count; ++n) {
        PaintDropout(clip, frame, DrawDropout(clip, DrawRow(clip, 0, random), random));
    }
}

// A dropout on row y continued on row y + 2, the same field's next line, overlapping it by at
// least one column, at the same level.
void AddContinued(PlanarClip &clip, int frame, double perHundredRows, SplitMix &random) {
    const int count = DrawCount(random, perHundredRows * (clip.height - 2) / 100.0);
    for (int n = 0; n < count; ++n) {
        const TapeDropout first = DrawDropout(clip, DrawRow(clip, 2, random), random);
        TapeDropout next = DrawDropout(clip, first.y + 2, random);
        next.level = first.level;
        const int lo = std::max(0, first.x0 - next.length + 1);
        const int hi = std::min(clip.width - next.length, first.x0 + first.length - 1);
        next.x0 = random.Between(lo, hi);
        PaintDropout(clip, frame, first);
        PaintDropout(clip, frame, next);
    }
}

struct StuckStreak {
    TapeDropout dropout;
    int firstFrame = 0, frames = 0;
    int skipped = -1; // a frame inside the run left clean (the clog clears for one), or -1
};

// The clip's stuck streaks: each over 3 to 6 frames from a random first frame; one in two
// leaves one frame inside its run clean, so that its frames before and after hold it and
// that frame does not.
std::vector<StuckStreak> StuckStreaksOf(const PlanarClip &clip, uint64_t seed,
                                        double perHundredRows) {
    SplitMix random = FrameGenerator(seed ^ kStuckSalt, uint64_t(clip.height) << 16 |
                                                            uint64_t(clip.width));
    // As many streaks over the clip as perHundredRows would give each frame, at 4.5 frames
    // on average each.
    const int count =
        DrawCount(random, perHundredRows * (clip.height - 2) / 100.0 * clip.frames / 4.5);
    std::vector<StuckStreak> streaks;
    for (int n = 0; n < count; ++n) {
        StuckStreak s;
        s.dropout = DrawDropout(clip, DrawRow(clip, 0, random), random);
        s.frames = random.Between(3, 6);
        s.firstFrame = random.Between(1 - s.frames + 2, clip.frames - 2);
        if (random.Between(0, 1)) {
            s.skipped = s.firstFrame + random.Between(1, s.frames - 2);
        }
        streaks.push_back(s);
    }
    return streaks;
}

void AddStuck(PlanarClip &clip, int frame, uint64_t seed, double perHundredRows) {
    for (const StuckStreak &s : StuckStreaksOf(clip, seed, perHundredRows)) {
        if (frame >= s.firstFrame && frame < s.firstFrame + s.frames && frame != s.skipped) {
            PaintDropout(clip, frame, s.dropout);
        }
    }
}

// One burst per frame (in the mix, in one frame of two): a band of 10 to 40 lines of the worn
// field, each line of it a dropout with probability one half.
void AddBurst(PlanarClip &clip, int frame, uint64_t seed, SplitMix &random) {
    const int field = WornField(seed);
    const int lines = std::min(random.Between(10, 40), (clip.height - 2) / 2);
    const int firstLine = DrawRowOfField(clip, field, random);
    for (int line = 0; line < lines; ++line) {
        const int y = firstLine + 2 * line;
        if (y > clip.height - 2) {
            break;
        }
        if (random.Between(0, 1)) {
            PaintDropout(clip, frame, DrawDropout(clip, y, random));
        }
    }
}

} // namespace

int WornField(uint64_t seed) { return int(FrameGenerator(seed ^ kWornSalt, 0).Next() & 1); }

void AddTapeDamage(PlanarClip &clip, int frame, DamageKind kind, uint64_t seed) {
    if (clip.height < 6 || clip.width < 3) {
        return;
    }
    SplitMix random = FrameGenerator(seed ^ kTapeSalt, uint64_t(frame));
    const bool mix = kind == DamageKind::TapeMix;
    const double share = mix ? 0.5 : 1.0;
    if (mix || kind == DamageKind::TapeStuck) {
        AddStuck(clip, frame, seed, share * kStuckPerHundredRows);
    }
    if (mix || kind == DamageKind::TapeSingle) {
        AddSingles(clip, frame, share * kSinglePerHundredRows, random);
    }
    if (mix || kind == DamageKind::TapeContinued) {
        AddContinued(clip, frame, share * kContinuedPerHundredRows, random);
    }
    if (kind == DamageKind::TapeBurst || (mix && random.Between(0, 1))) {
        AddBurst(clip, frame, seed, random);
    }
}

} // namespace torvane::quality
