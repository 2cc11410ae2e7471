#include "random_samples.h"

#include <cstddef>

namespace torvane::check {

using namespace torvane::seeded_random;

int DrawThreshold(SplitMix &random, int maxValue) {
    switch (random.Between(0, 9)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return maxValue / 2;
    case 3:
        return maxValue / 2 + 1;
    case 4:
        return maxValue;
    case 5:
        return random.Between(0, 3) == 0 ? random.Between(-5, -1) : maxValue + random.Between(1, 9);
    default:
        return random.Between(0, maxValue < 64 ? maxValue : 64);
    }
}

// Per frame a mix of uniform noise, a few levels around a base (base, base +- threshold,
// one more and one less), runs of 0 and of the largest value, and a slope with small noise
// (or none) that steps up or down at one row. Sparse uniform noise on a quiet slope makes
// the repair mode's impulses on calm rows; the step, its edges.
std::vector<uint16_t> DrawSamples(SplitMix &random, int samplesPerRow, int height, int bitDepth,
                                  const int (&thresholds)[4]) {
    const int maxValue = (1 << bitDepth) - 1;
    std::vector<uint16_t> samples(size_t(samplesPerRow) * size_t(height));
    const int uniformShare =
        random.Between(0, 2) == 0 ? random.Between(0, 5) : random.Between(0, 100);
    const int levelShare = random.Between(0, 100);
    const int runShare = random.Between(0, 30);
    const int base = random.Between(0, maxValue);
    const int slope = random.Between(-3, 3);
    const int noise = random.Between(0, 3);
    const int stepRow = random.Between(0, height);
    const int step = random.Between(-maxValue / 4, maxValue / 4);
    for (int y = 0; y < height; ++y) {
        int run = 0;
        int runValue = 0;
        for (int x = 0; x < samplesPerRow; ++x) {
            const int threshold = thresholds[x % 4];
            int value;
            if (run > 0) {
                --run;
                value = runValue;
            } else if (random.Between(0, 99) < runShare) {
                run = random.Between(0, 6);
                runValue = random.Between(0, 1) ? maxValue : 0;
                value = runValue;
            } else if (random.Between(0, 99) < uniformShare) {
                value = random.Between(0, maxValue);
            } else if (random.Between(0, 99) < levelShare) {
                const int offsets[] = {0,
                                       threshold,
                                       -threshold,
                                       threshold + 1,
                                       -threshold - 1,
                                       threshold - 1,
                                       1 - threshold};
                value = Clamp(base + offsets[random.Between(0, 6)], 0, maxValue);
            } else {
                value = Clamp(base + slope * y + (y >= stepRow ? step : 0) +
                                  random.Between(-noise, noise),
                              0, maxValue);
            }
            samples[size_t(y) * size_t(samplesPerRow) + size_t(x)] = uint16_t(value);
        }
    }
    return samples;
}

} // namespace torvane::check

namespace torvane::check {

std::vector<uint16_t> DrawNeighbourFrame(SplitMix &random, const std::vector<uint16_t> &samples,
                                         int samplesPerRow, int height, int bitDepth,
                                         int agree) {
    const int maxValue = (1 << bitDepth) - 1;
    const int keepShare = random.Between(0, 100);
    const int noise = random.Between(0, 2) == 0 ? random.Between(0, agree + 4)
                                                : random.Between(0, agree / 2 + 1);
    std::vector<uint16_t> frame(samples.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < samplesPerRow; ++x) {
            const size_t i = size_t(y) * size_t(samplesPerRow) + size_t(x);
            // The sample, or the one above or below it (a spike the frame does not show).
            int value = samples[i];
            if (random.Between(0, 99) >= keepShare && height > 1) {
                const int other = y == 0 ? 1 : y == height - 1 ? y - 1 : y + (random.Between(0, 1) ? 1 : -1);
                value = samples[size_t(other) * size_t(samplesPerRow) + size_t(x)];
            }
            frame[i] = uint16_t(Clamp(value + random.Between(-noise, noise), 0, maxValue));
        }
    }
    return frame;
}

} // namespace torvane::check
