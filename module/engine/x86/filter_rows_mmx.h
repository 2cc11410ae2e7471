#pragma once
// The MMX part of the MMX frame pass: the spike test and window mean of rows 1 to
// height - 2 (height >= 4), writing fired channels over the copied destination. Ends with
// EMMS. Kept in a file of its own, the only one built with MMX enabled, so that no MMX
// instruction can run before the caller has decided the frame is tall enough.
#include <cstdint>

// packedThresholds: blue in byte 0, green in byte 1, red in byte 2, 0 in byte 3.
void FilterInnerRowsMmx(uint32_t packedThresholds, const uint32_t *source, uint32_t *destination,
                        int32_t width, int32_t height, int32_t stride);
