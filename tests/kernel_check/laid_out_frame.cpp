#include "laid_out_frame.h"

#include <cstring>

namespace torvane::check {

LaidOutFrame::LaidOutFrame(int samplesPerRow, int height, int sampleBytes, ptrdiff_t pad,
                           bool bottomUp)
    : samplesPerRow_(samplesPerRow), height_(height), sampleBytes_(sampleBytes),
      rowStride_(ptrdiff_t(samplesPerRow) * sampleBytes + pad), bottomUp_(bottomUp),
      firstRowOffset_(bottomUp && height > 0 ? (height - 1) * rowStride_ : 0),
      storage_(size_t(2 * kGuard + ptrdiff_t(height) * rowStride_)) {
    for (size_t i = 0; i < storage_.size(); ++i) {
        storage_[i] = Pattern(i);
    }
}

void LaidOutFrame::Write(const std::vector<uint16_t> &samples) {
    for (int y = 0; y < height_; ++y) {
        unsigned char *row = firstRow() + y * stride();
        for (int x = 0; x < samplesPerRow_; ++x) {
            const uint16_t value = samples[size_t(y) * size_t(samplesPerRow_) + size_t(x)];
            if (sampleBytes_ == 1) {
                row[x] = uint8_t(value);
            } else {
                std::memcpy(row + 2 * x, &value, 2);
            }
        }
    }
}

std::vector<uint16_t> LaidOutFrame::Read() const {
    std::vector<uint16_t> samples(size_t(samplesPerRow_) * size_t(height_));
    const unsigned char *first = storage_.data() + kGuard + firstRowOffset_;
    for (int y = 0; y < height_; ++y) {
        const unsigned char *row = first + y * stride();
        for (int x = 0; x < samplesPerRow_; ++x) {
            uint16_t value = 0;
            if (sampleBytes_ == 1) {
                value = row[x];
            } else {
                std::memcpy(&value, row + 2 * x, 2);
            }
            samples[size_t(y) * size_t(samplesPerRow_) + size_t(x)] = value;
        }
    }
    return samples;
}

bool LaidOutFrame::IsRowByte(size_t index) const {
    const ptrdiff_t offset = ptrdiff_t(index) - kGuard;
    if (offset < 0 || offset >= ptrdiff_t(height_) * rowStride_) {
        return false;
    }
    return offset % rowStride_ < ptrdiff_t(samplesPerRow_) * sampleBytes_;
}

bool LaidOutFrame::OnlyRowsWritten() const {
    for (size_t i = 0; i < storage_.size(); ++i) {
        if (!IsRowByte(i) && storage_[i] != Pattern(i)) {
            return false;
        }
    }
    return true;
}

} // namespace torvane::check
