#include "sample_frame.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace torvane {
namespace {

struct ByteSpan {
    uintptr_t first, end;
};

// The bytes the frame's rows cover, from the lowest row to the end of the highest; false
// when that does not fit in the address space.
bool RowsSpan(const void *base, ptrdiff_t stride, int height, size_t rowBytes, ByteSpan &span) {
    ptrdiff_t lastRowOffset = 0;
    if (__builtin_mul_overflow(ptrdiff_t(height - 1), stride, &lastRowOffset)) {
        return false;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t lastRow = start + uintptr_t(lastRowOffset);
    if (lastRowOffset < 0 ? lastRow > start : lastRow < start) {
        return false;
    }
    span.first = lastRowOffset < 0 ? lastRow : start;
    const uintptr_t top = lastRowOffset < 0 ? start : lastRow;
    span.end = top + rowBytes;
    return span.end >= top;
}

bool StrideFits(ptrdiff_t stride, size_t rowBytes, int height, int sampleBytes) {
    if (stride % sampleBytes != 0) {
        return false;
    }
    if (height == 1) {
        return true;
    }
    const size_t magnitude = stride < 0 ? size_t(0) - size_t(stride) : size_t(stride);
    return magnitude >= rowBytes;
}

} // namespace

bool IsUsableFrame(const SampleFrame &frame) {
    if (frame.samplesPerRow < 0 || frame.height < 0) {
        return false;
    }
    if (IsEmptyFrame(frame)) {
        return true;
    }
    if (frame.source == nullptr || frame.destination == nullptr) {
        return false;
    }
    const uintptr_t alignment = uintptr_t(frame.sampleBytes) - 1;
    if ((reinterpret_cast<uintptr_t>(frame.source) & alignment) != 0 ||
        (reinterpret_cast<uintptr_t>(frame.destination) & alignment) != 0) {
        return false;
    }
    const size_t rowBytes = size_t(frame.samplesPerRow) * size_t(frame.sampleBytes);
    if (!StrideFits(frame.sourceStride, rowBytes, frame.height, frame.sampleBytes) ||
        !StrideFits(frame.destinationStride, rowBytes, frame.height, frame.sampleBytes)) {
        return false;
    }
    ByteSpan source{}, destination{};
    if (!RowsSpan(frame.source, frame.sourceStride, frame.height, rowBytes, source) ||
        !RowsSpan(frame.destination, frame.destinationStride, frame.height, rowBytes,
                  destination)) {
        return false;
    }
    return source.end <= destination.first || destination.end <= source.first;
}

bool AreUsableNeighbours(const SampleFrame &frame) {
    const bool twoAway = frame.twoBefore != nullptr || frame.twoAfter != nullptr;
    if (frame.previous == nullptr && frame.next == nullptr && !twoAway) {
        return true;
    }
    if (IsEmptyFrame(frame)) {
        return true;
    }
    if (frame.previous == nullptr || frame.next == nullptr) {
        return false;
    }
    const size_t rowBytes = size_t(frame.samplesPerRow) * size_t(frame.sampleBytes);
    ByteSpan destination{};
    if (!RowsSpan(frame.destination, frame.destinationStride, frame.height, rowBytes,
                  destination)) {
        return false;
    }
    const uintptr_t alignment = uintptr_t(frame.sampleBytes) - 1;
    for (const auto &[base, stride] : {std::pair{frame.previous, frame.previousStride},
                                       std::pair{frame.next, frame.nextStride},
                                       std::pair{frame.twoBefore, frame.twoBeforeStride},
                                       std::pair{frame.twoAfter, frame.twoAfterStride}}) {
        if (base == nullptr) {
            continue; // a frame two away not given
        }
        ByteSpan span{};
        if ((reinterpret_cast<uintptr_t>(base) & alignment) != 0 ||
            !StrideFits(stride, rowBytes, frame.height, frame.sampleBytes) ||
            !RowsSpan(base, stride, frame.height, rowBytes, span) ||
            !(span.end <= destination.first || destination.end <= span.first)) {
            return false;
        }
    }
    return true;
}

} // namespace torvane
