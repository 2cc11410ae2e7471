#pragma once
// The replacement value of a fired sample: the rounded mean of those window samples of
// its channel that lie within the threshold of it, both bounds included.
#include "pixel_layout.h"

#include <cstdint>

template <int ChannelByte>
int32_t ThresholdedMean(const uint32_t *windowTop, int32_t stride, int32_t rows, uint8_t centre,
                        int32_t threshold) {
    const int32_t lower = centre - threshold < 0 ? 0 : centre - threshold;
    const int32_t upper = centre + threshold > 255 ? 255 : centre + threshold;
    if (rows <= 0) {
        return centre;
    }
    int32_t sum = 0;
    int32_t counted = 0;
    const uint32_t *pixel = windowTop;
    for (int32_t row = 0; row < rows; ++row, pixel += stride) {
        const int32_t sample = ChannelSample<ChannelByte>(pixel);
        if (sample >= lower && sample <= upper) {
            sum += sample;
            ++counted;
        }
    }
    if (counted == 0) {
        return centre;
    }
    return (sum + counted / 2) / counted;
}

constexpr auto ThresholdedMeanRed = ThresholdedMean<kRedByte>;
constexpr auto ThresholdedMeanGreen = ThresholdedMean<kGreenByte>;
constexpr auto ThresholdedMeanBlue = ThresholdedMean<kBlueByte>;
