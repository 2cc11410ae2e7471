#pragma once
// The random draws both checks share: thresholds on the edges of the arithmetic, and rows
// of samples that make spikes, streaks and edges.
#include "seeded_random/split_mix.h"

#include <cstdint>
#include <vector>

namespace torvane::check {

// 0, 1, half, half + 1, maxValue, a little outside 0 to maxValue, or a small one.
int DrawThreshold(seeded_random::SplitMix &random, int maxValue);

// height rows of samplesPerRow samples below 2^bitDepth; sample x of a row lies in a band
// of thresholds[x % 4] (each 0 to 2^bitDepth - 1), which the content puts samples on and
// beside.
std::vector<uint16_t> DrawSamples(seeded_random::SplitMix &random, int samplesPerRow, int height,
                                  int bitDepth, const int (&thresholds)[4]);

// A frame before or after one of those: each sample as it is or as its neighbour above or
// below, with noise around `agree` (the temporal repair's agreement, in the samples' units),
// so that the repair mode's temporal tests land on either side of their limits.
std::vector<uint16_t> DrawNeighbourFrame(seeded_random::SplitMix &random,
                                         const std::vector<uint16_t> &samples, int samplesPerRow,
                                         int height, int bitDepth, int agree);

inline int Clamp(int value, int lo, int hi) {
    return value < lo ? lo : value > hi ? hi : value;
}

} // namespace torvane::check
