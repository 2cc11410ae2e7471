#include "torvane/chroma_with_luma.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace torvane {
namespace {

bool UsablePlane(const void *before, ptrdiff_t beforeStride, const void *after,
                 ptrdiff_t afterStride, int width, int height, int bitDepth) {
    if (width < 0 || height < 0 || bitDepth < 8 || bitDepth > 16) {
        return false;
    }
    if (width == 0 || height == 0) {
        return true;
    }
    const size_t sampleBytes = bitDepth > 8 ? 2 : 1;
    const size_t rowBytes = size_t(width) * sampleBytes;
    for (const auto &[base, stride] : {std::pair{before, beforeStride}, std::pair{after, afterStride}}) {
        const size_t magnitude = stride < 0 ? size_t(0) - size_t(stride) : size_t(stride);
        if (base == nullptr || (height > 1 && magnitude < rowBytes) ||
            (sampleBytes == 2 &&
             ((reinterpret_cast<uintptr_t>(base) & 1) != 0 || stride % 2 != 0))) {
            return false;
        }
    }
    return true;
}

template <class Sample> const Sample *Row(const void *base, ptrdiff_t stride, int y) {
    return reinterpret_cast<const Sample *>(static_cast<const unsigned char *>(base) +
                                            ptrdiff_t(y) * stride);
}

template <class Sample> Sample *Row(void *base, ptrdiff_t stride, int y) {
    return reinterpret_cast<Sample *>(static_cast<unsigned char *>(base) + ptrdiff_t(y) * stride);
}

// Marks in changed[] the place columns (luma column >> shiftX) of luma rows first to end - 1
// where a luma sample changed.
template <class Sample>
void MarkLumaChanges(const LumaChange &luma, int first, int end, int shiftX,
                     std::vector<uint8_t> &changed) {
    for (int y = first; y < end; ++y) {
        const Sample *before = Row<Sample>(luma.before, luma.beforeStride, y);
        const Sample *after = Row<Sample>(luma.after, luma.afterStride, y);
        if (std::memcmp(before, after, size_t(luma.width) * sizeof(Sample)) == 0) {
            continue;
        }
        for (int x = 0; x < luma.width; ++x) {
            if (before[x] != after[x] && size_t(x >> shiftX) < changed.size()) {
                changed[size_t(x >> shiftX)] = 1;
            }
        }
    }
}

// Repairs the luma samples at place column `place` of luma rows first to end - 1 (from
// column place << shiftX) that stand out of the rows above and below them by minHeight or
// more, clamping them into those rows' range; whether there was one.
template <class Sample>
bool RepairLumaAt(const LumaChange &luma, int place, int first, int end, int shiftX) {
    const int f = luma.fieldRows;
    const int left = place << shiftX;
    const int right = left + (1 << shiftX) < luma.width ? left + (1 << shiftX) : luma.width;
    bool repaired = false;
    for (int y = first; y < end; ++y) {
        if (y - f < 0 || y + f >= luma.height) {
            continue;
        }
        const Sample *above = Row<Sample>(luma.before, luma.beforeStride, y - f);
        const Sample *row = Row<Sample>(luma.before, luma.beforeStride, y);
        const Sample *below = Row<Sample>(luma.before, luma.beforeStride, y + f);
        Sample *out = Row<Sample>(luma.after, luma.afterStride, y);
        for (int x = left; x < right; ++x) {
            const int c = row[x];
            const int lo = above[x] < below[x] ? above[x] : below[x];
            const int hi = above[x] < below[x] ? below[x] : above[x];
            if (c - hi >= luma.minHeight) {
                out[x] = Sample(hi);
                repaired = true;
            } else if (lo - c >= luma.minHeight) {
                out[x] = Sample(lo);
                repaired = true;
            }
        }
    }
    return repaired;
}

template <class LumaSample, class ChromaSample>
void KeepChroma(const LumaChange &luma, const ChromaChange &chroma) {
    const int places = (chroma.width + chroma.interleave - 1) / chroma.interleave;
    std::vector<uint8_t> changed(static_cast<size_t>(places));
    for (int y = 0; y < chroma.height; ++y) {
        const ChromaSample *before = Row<ChromaSample>(chroma.before, chroma.beforeStride, y);
        ChromaSample *after = Row<ChromaSample>(chroma.after, chroma.afterStride, y);
        if (std::memcmp(before, after, size_t(chroma.width) * sizeof(ChromaSample)) == 0) {
            continue;
        }
        std::fill(changed.begin(), changed.end(), uint8_t(0));
        const int first = y << chroma.shiftY;
        const int end = first + (1 << chroma.shiftY) < luma.height ? first + (1 << chroma.shiftY)
                                                                   : luma.height;
        if (luma.width > 0) {
            MarkLumaChanges<LumaSample>(luma, first, end, chroma.shiftX, changed);
        }
        for (int x = 0; x < chroma.width; ++x) {
            const int place = x / chroma.interleave;
            if (after[x] == before[x] || changed[size_t(place)] != 0) {
                continue;
            }
            if (luma.width > 0 && RepairLumaAt<LumaSample>(luma, place, first, end, chroma.shiftX)) {
                changed[size_t(place)] = 1;
            } else {
                after[x] = before[x];
            }
        }
    }
}

} // namespace

bool KeepChromaWithLuma(const LumaChange &luma, const ChromaChange &chroma) {
    if (!UsablePlane(luma.before, luma.beforeStride, luma.after, luma.afterStride, luma.width,
                     luma.height, luma.bitDepth) ||
        !UsablePlane(chroma.before, chroma.beforeStride, chroma.after, chroma.afterStride,
                     chroma.width, chroma.height, chroma.bitDepth) ||
        chroma.shiftX < 0 || chroma.shiftX > 4 || chroma.shiftY < 0 || chroma.shiftY > 4 ||
        (chroma.interleave != 1 && chroma.interleave != 2) ||
        (luma.fieldRows != 1 && luma.fieldRows != 2) || luma.minHeight < 1) {
        return false;
    }
    if (chroma.width == 0 || chroma.height == 0) {
        return true;
    }
    const bool wideLuma = luma.bitDepth > 8, wideChroma = chroma.bitDepth > 8;
    if (wideLuma && wideChroma) {
        KeepChroma<uint16_t, uint16_t>(luma, chroma);
    } else if (wideLuma) {
        KeepChroma<uint16_t, uint8_t>(luma, chroma);
    } else if (wideChroma) {
        KeepChroma<uint8_t, uint16_t>(luma, chroma);
    } else {
        KeepChroma<uint8_t, uint8_t>(luma, chroma);
    }
    return true;
}

} // namespace torvane
