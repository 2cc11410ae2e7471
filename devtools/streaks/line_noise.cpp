#include "line_noise.h"

#include "filter_rule/window_rows.h"
#include "module/engine/pixel_layout.h"
#include "seeded_random/split_mix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace torvane::streaks {

using namespace torvane::seeded_random;

namespace {

constexpr uint8_t kRedBit = 1, kGreenBit = 2, kBlueBit = 4, kAllChannels = 7;

// Placements that meet an earlier change are tried again elsewhere, a few times.
constexpr int kPlacementAttempts = 16;

struct Segment {
    int32_t row, firstColumn, length;
    uint8_t channels;
    int32_t shift; // signed
};

// A whole count from a fractional expectation: the fraction decides one more or not.
int32_t DrawCount(double expected, SplitMix &rng) {
    if (!(expected > 0.0)) {
        return 0;
    }
    const double whole = std::floor(expected);
    return int32_t(whole) + (rng.Unit() < expected - whole ? 1 : 0);
}

// Half the noise touches all channels (grey streaks), the rest one channel (coloured ones).
uint8_t DrawChannels(SplitMix &rng) {
    switch (rng.Between(0, 5)) {
    case 0:
        return kRedBit;
    case 1:
        return kGreenBit;
    case 2:
        return kBlueBit;
    default:
        return kAllChannels;
    }
}

Segment DrawSegment(const LineNoiseOptions &options, const BgraFrame &frame, int32_t minLength,
                    int32_t maxLength, SplitMix &rng) {
    Segment s;
    s.length = std::min(rng.Between(minLength, maxLength), frame.width);
    s.row = rng.Between(1, frame.height - 2);
    s.firstColumn = rng.Between(0, frame.width - s.length);
    s.channels = DrawChannels(rng);
    const int32_t amplitude = rng.Between(options.amplitudeMin, options.amplitudeMax);
    s.shift = rng.Between(0, 1) ? amplitude : -amplitude;
    return s;
}

bool InWindowOf(int32_t row, int32_t centreRow, int32_t height) {
    const int32_t top = WindowStartRow(centreRow);
    return row >= top && row < top + WindowRowCount(top, height);
}

// Two changes in one column and channel must each stay out of the other's filter window;
// a window holds at most nine rows, so rows further apart never meet.
bool WindowsMeet(int32_t rowA, int32_t rowB, int32_t height) {
    return InWindowOf(rowA, rowB, height) || InWindowOf(rowB, rowA, height);
}

bool MeetsEarlierChange(const Segment &s, const BgraFrame &frame, const ChangeMask &changed) {
    const int32_t top = std::max(1, s.row - 9);
    const int32_t bottom = std::min(frame.height - 2, s.row + 9);
    for (int32_t y = top; y <= bottom; ++y) {
        if (!WindowsMeet(y, s.row, frame.height)) {
            continue;
        }
        const uint8_t *row = changed.data() + size_t(y) * size_t(frame.width);
        for (int32_t x = s.firstColumn; x < s.firstColumn + s.length; ++x) {
            if (row[x] & s.channels) {
                return true;
            }
        }
    }
    return false;
}

template <int ChannelByte> void ShiftSample(uint32_t *pixel, int32_t shift) {
    const int32_t value = std::clamp(int32_t(ChannelSample<ChannelByte>(pixel)) + shift, 0, 255);
    SetChannelSample<ChannelByte>(pixel, uint8_t(value));
}

void Apply(const Segment &s, const BgraFrame &frame, ChangeMask &changed) {
    uint32_t *pixel = frame.pixels + ptrdiff_t(s.row) * frame.stride + s.firstColumn;
    uint8_t *mark = changed.data() + size_t(s.row) * size_t(frame.width) + size_t(s.firstColumn);
    for (int32_t i = 0; i < s.length; ++i, ++pixel, ++mark) {
        if (s.channels & kRedBit) {
            ShiftSample<kRedByte>(pixel, s.shift);
        }
        if (s.channels & kGreenBit) {
            ShiftSample<kGreenByte>(pixel, s.shift);
        }
        if (s.channels & kBlueBit) {
            ShiftSample<kBlueByte>(pixel, s.shift);
        }
        *mark |= s.channels;
    }
}

void PlaceSegments(int32_t count, int32_t minLength, int32_t maxLength,
                   const LineNoiseOptions &options, const BgraFrame &frame, ChangeMask &changed,
                   SplitMix &rng) {
    for (int32_t n = 0; n < count; ++n) {
        for (int attempt = 0; attempt < kPlacementAttempts; ++attempt) {
            const Segment s = DrawSegment(options, frame, minLength, maxLength, rng);
            if (!MeetsEarlierChange(s, frame, changed)) {
                Apply(s, frame, changed);
                break;
            }
        }
    }
}

} // namespace

void InjectLineNoise(const LineNoiseOptions &options, uint64_t frameIndex, const BgraFrame &frame,
                     ChangeMask &changed) {
    if (frame.height < 4 || frame.width < 1) {
        return;
    }
    changed.assign(size_t(frame.width) * size_t(frame.height), 0);
    SplitMix rng = FrameGenerator(options.seed, frameIndex);

    // Streaks span from a fiftieth to two fifths of the width.
    const int32_t streakMin = std::max(2, frame.width / 50);
    const int32_t streakMax = std::max(streakMin, frame.width * 2 / 5);
    const int32_t streaks = DrawCount(options.streaksPer100Rows * frame.height / 100.0, rng);
    PlaceSegments(streaks, streakMin, streakMax, options, frame, changed, rng);

    const double pixels = double(frame.width) * double(frame.height);
    const int32_t speckles = DrawCount(options.specklesPer10000Pixels * pixels / 10000.0, rng);
    PlaceSegments(speckles, 1, 3, options, frame, changed, rng);
}

} // namespace torvane::streaks
