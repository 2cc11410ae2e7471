// The plain reference: the rule sample by sample, for any processor. Every other kernel
// must give exactly these bytes (torvane_check compares them), and this one the module's.
#include "row_kernels.h"

namespace torvane::kernels {
namespace {

// The module's spike test (module/engine/spike_test.h) on samples of any width: a peak above
// both near neighbours, or a dip below both, where on at least one side the column does
// not go on falling (peak) or climbing (dip) beyond the near neighbour.
template <class Sample>
bool IsSpike(Sample farAbove, Sample nearAbove, Sample centre, Sample nearBelow, Sample farBelow) {
    if (centre > nearAbove && centre > nearBelow) {
        return farAbove >= nearAbove || farBelow >= nearBelow;
    }
    if (centre < nearAbove && centre < nearBelow) {
        return nearAbove >= farAbove || nearBelow >= farBelow;
    }
    return false;
}

template <class Sample> Sample WindowSample(const RowSources<Sample> &rows, int row, int i) {
    const auto *top = reinterpret_cast<const unsigned char *>(rows.windowTop + i);
    return *reinterpret_cast<const Sample *>(top + ptrdiff_t(row) * rows.stride);
}

// The value sample i of the tested row is given: its own where it does not fire or where
// the open band counts nothing, else the rounded mean of the counted window samples.
template <class Sample>
Sample FilteredSample(int band, const RowSources<Sample> &rows, int i, int threshold,
                      int maxValue) {
    const Sample centre = rows.centre[i];
    if (!IsSpike(rows.farAbove[i], rows.nearAbove[i], centre, rows.nearBelow[i],
                 rows.farBelow[i])) {
        return centre;
    }
    const int lower = centre - threshold < 0 ? 0 : centre - threshold;
    const int upper = centre + threshold > maxValue ? maxValue : centre + threshold;
    int sum = 0;
    int count = 0;
    for (int row = 0; row < rows.windowRows; ++row) {
        const int sample = WindowSample(rows, row, i);
        const bool inside = band == kOpenBand ? lower < sample && sample < upper
                                              : lower <= sample && sample <= upper;
        if (inside) {
            sum += sample;
            ++count;
        }
    }
    if (count == 0) {
        return centre;
    }
    return Sample((sum + count / 2) / count);
}

template <int Band>
void PlainByteRow(const ByteRows &rows, const BytePattern &pattern, int count, uint8_t *out) {
    PlainByteSamples(Band, rows, pattern, 0, count, out);
}

template <int Band>
void PlainWordRow(const WordRows &rows, WordBand band, int count, uint16_t *out) {
    PlainWordSamples(Band, rows, band, 0, count, out);
}

} // namespace

void PlainByteSamples(int band, const ByteRows &rows, const BytePattern &pattern, int first,
                      int end, uint8_t *out) {
    for (int i = first; i < end; ++i) {
        out[i] = pattern.writable[i % 4] != 0
                     ? FilteredSample(band, rows, i, pattern.threshold[i % 4], 255)
                     : rows.centre[i];
    }
}

void PlainWordSamples(int band, const WordRows &rows, WordBand wordBand, int first, int end,
                      uint16_t *out) {
    for (int i = first; i < end; ++i) {
        out[i] = FilteredSample(band, rows, i, wordBand.threshold, wordBand.maxValue);
    }
}

void InitPlainKernels(KernelSet &set) {
    set.byteRow[kOpenBand] = PlainByteRow<kOpenBand>;
    set.byteRow[kClosedBand] = PlainByteRow<kClosedBand>;
    set.wordRow[kOpenBand] = PlainWordRow<kOpenBand>;
    set.wordRow[kClosedBand] = PlainWordRow<kClosedBand>;
}

} // namespace torvane::kernels
