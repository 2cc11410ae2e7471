#pragma once
// The two frame passes. Both copy the whole source block (height rows of stride pixels)
// to the destination, then replace the channel samples of rows 1 to height - 2, columns
// 0 to width - 1, that are one-row spikes. Every spike test and every window reads the
// source; the MMX pass also reads a fired pixel's centre back from the destination, where
// the copy has just put it, before it writes that pixel. So the order of positions does not
// change the output, and source and destination must not overlap.
#include <cstdint>

using FramePass = void (*)(int16_t redThreshold, int16_t greenThreshold, int16_t blueThreshold,
                           const uint32_t *source, uint32_t *destination, int32_t width,
                           int32_t height, int32_t stride);

// Plain integer arithmetic; runs on any 32-bit x86 processor.
void FilterFramePortable(int16_t redThreshold, int16_t greenThreshold, int16_t blueThreshold,
                         const uint32_t *source, uint32_t *destination, int32_t width,
                         int32_t height, int32_t stride);

// MMX lanes; its band leaves out both bounds, so it differs from the portable pass only
// where a window sample lies exactly on a bound. Uses only the low 8 bits of each threshold.
void FilterFrameMmx(int16_t redThreshold, int16_t greenThreshold, int16_t blueThreshold,
                    const uint32_t *source, uint32_t *destination, int32_t width, int32_t height,
                    int32_t stride);

// Copies height x stride pixels; nothing for an empty or negative geometry.
void CopyFrameBlock(const uint32_t *source, uint32_t *destination, int32_t height, int32_t stride);
