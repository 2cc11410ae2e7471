#include "filter_rows_mmx.h"
#include "frame_pass.h"

namespace {

// The low 8 bits of each threshold, unsigned, in the pixel's byte order.
uint32_t PackThresholds(int16_t red, int16_t green, int16_t blue) {
    return uint32_t(uint8_t(blue)) | uint32_t(uint8_t(green)) << 8 | uint32_t(uint8_t(red)) << 16;
}

} // namespace

void FilterFrameMmx(int16_t redThreshold, int16_t greenThreshold, int16_t blueThreshold,
                    const uint32_t *source, uint32_t *destination, int32_t width, int32_t height,
                    int32_t stride) {
    const uint32_t thresholds = PackThresholds(redThreshold, greenThreshold, blueThreshold);
    CopyFrameBlock(source, destination, height, stride);
    if (height < 4) {
        return;
    }
    FilterInnerRowsMmx(thresholds, source, destination, width, height, stride);
}
