#include "frame_pass.h"

#include <cstddef>
#include <cstring>

void CopyFrameBlock(const uint32_t *source, uint32_t *destination, int32_t height, int32_t stride) {
    if (height <= 0 || stride <= 0) {
        return;
    }
    std::memcpy(destination, source, size_t(height) * size_t(stride) * sizeof(uint32_t));
}
