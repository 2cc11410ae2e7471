#include "frame_pass.h"
#include "pixel_layout.h"
#include "spike_test.h"
#include "thresholded_mean.h"
#include "window_rows.h"

#include <cstddef>

namespace {

// The five samples of one channel around the row being tested; they move down one row
// per step, so each step reads one new sample per channel.
struct Neighbourhood {
    uint8_t farAbove, nearAbove, centre, nearBelow, farBelow;

    void ShiftDown() {
        farAbove = nearAbove;
        nearAbove = centre;
        centre = nearBelow;
        nearBelow = farBelow;
    }
    bool Fires() const { return IsVerticalSpike(farAbove, nearAbove, centre, nearBelow, farBelow); }
};

template <int ChannelByte>
Neighbourhood TopOfColumn(const uint32_t *column, int32_t stride) {
    const uint8_t row0 = ChannelSample<ChannelByte>(column);
    return {row0, row0, ChannelSample<ChannelByte>(column + stride),
            ChannelSample<ChannelByte>(column + 2 * stride),
            ChannelSample<ChannelByte>(column + 3 * stride)};
}

template <int ChannelByte>
void FilterChannelSample(const Neighbourhood &samples, const uint32_t *windowTop, int32_t stride,
                         int32_t windowRows, int32_t threshold, uint32_t *target) {
    if (samples.Fires()) {
        const int32_t mean =
            ThresholdedMean<ChannelByte>(windowTop, stride, windowRows, samples.centre, threshold);
        SetChannelSample<ChannelByte>(target, uint8_t(mean));
    }
}

} // namespace

void FilterFramePortable(int16_t redThreshold, int16_t greenThreshold, int16_t blueThreshold,
                         const uint32_t *source, uint32_t *destination, int32_t width,
                         int32_t height, int32_t stride) {
    CopyFrameBlock(source, destination, height, stride);
    if (height < 4 || width <= 0) {
        return;
    }
    const int32_t red = redThreshold, green = greenThreshold, blue = blueThreshold;

    for (int32_t x = 0; x < width; ++x) {
        const uint32_t *column = source + x;
        Neighbourhood r = TopOfColumn<kRedByte>(column, stride);
        Neighbourhood g = TopOfColumn<kGreenByte>(column, stride);
        Neighbourhood b = TopOfColumn<kBlueByte>(column, stride);

        for (int32_t j = 1; j <= height - 2; ++j) {
            const int32_t k = WindowStartRow(j);
            const int32_t windowRows = WindowRowCount(k, height);
            if (j <= height - 3) {
                const uint32_t *below = column + ptrdiff_t(j + 2) * stride;
                r.farBelow = ChannelSample<kRedByte>(below);
                g.farBelow = ChannelSample<kGreenByte>(below);
                b.farBelow = ChannelSample<kBlueByte>(below);
            }
            const uint32_t *windowTop = column + ptrdiff_t(k) * stride;
            uint32_t *target = destination + ptrdiff_t(j) * stride + x;
            FilterChannelSample<kRedByte>(r, windowTop, stride, windowRows, red, target);
            FilterChannelSample<kGreenByte>(g, windowTop, stride, windowRows, green, target);
            FilterChannelSample<kBlueByte>(b, windowTop, stride, windowRows, blue, target);

            r.ShiftDown();
            g.ShiftDown();
            b.ShiftDown();
        }
    }
}
