// Built with -mmmx for a Pentium MMX: plain MMX only, no CMOV, SSE or MMX extensions.
// Positions are handled two pixels at a time in one 64-bit value; an odd last column
// goes through the same code with one pixel in the low half and zeros above.
#include "filter_rows_mmx.h"
#include "mean_reciprocal.h"
#include "window_rows.h"

#include <mmintrin.h>

#include <cstddef>
#include <cstring>

namespace {

// Multipliers for the four lanes of one pixel, chosen by the lane counts of blue, green
// and red as blue + 10 * green + 100 * red. The alpha lane's multiplier is 0.
constexpr int kCountIndexBase = kMaxWindowRows + 1;
constexpr int kCountIndexSize = kCountIndexBase * kCountIndexBase * kCountIndexBase;

struct LaneMultiplierTable {
    int16_t lanes[kCountIndexSize][4];
};

constexpr LaneMultiplierTable MakeLaneMultipliers() {
    LaneMultiplierTable table{};
    for (int red = 0; red < kCountIndexBase; ++red) {
        for (int green = 0; green < kCountIndexBase; ++green) {
            for (int blue = 0; blue < kCountIndexBase; ++blue) {
                int16_t *lanes =
                    table.lanes[blue + kCountIndexBase * (green + kCountIndexBase * red)];
                lanes[0] = MeanReciprocal(blue);
                lanes[1] = MeanReciprocal(green);
                lanes[2] = MeanReciprocal(red);
                lanes[3] = 0;
            }
        }
    }
    return table;
}

alignas(8) constexpr LaneMultiplierTable kLaneMultipliers = MakeLaneMultipliers();

// Unsigned byte order becomes signed byte order after flipping the top bit, so PCMPGTB
// can compare samples.
inline __m64 SignBias() {
    return _mm_set1_pi8(char(0x80));
}
inline __m64 ColourBytes() {
    return _mm_set_pi32(0x00FFFFFF, 0x00FFFFFF);
}
inline __m64 CountIndexWeights() {
    return _mm_set_pi16(0, kCountIndexBase * kCountIndexBase, kCountIndexBase, 1);
}

// Pixels are only 4-byte aligned; MMX loads and stores need no more.
typedef __m64 PixelPair __attribute__((aligned(4)));

template <int Pixels> __m64 LoadPixels(const uint32_t *pixel);
template <> inline __m64 LoadPixels<2>(const uint32_t *pixel) {
#if defined(__i386__)
    // Stated as one MOVQ: left to itself, GCC moves some pairs through two integer
    // registers and the stack, which stalls the wider load that follows.
    __m64 value;
    __asm__("movq %1, %0" : "=y"(value) : "m"(*reinterpret_cast<const PixelPair *>(pixel)));
    return value;
#else
    return *reinterpret_cast<const PixelPair *>(pixel);
#endif
}
template <> inline __m64 LoadPixels<1>(const uint32_t *pixel) {
    uint32_t value;
    std::memcpy(&value, pixel, sizeof value);
    return _mm_cvtsi32_si64(int(value));
}

template <int Pixels> void StorePixels(uint32_t *pixel, __m64 value);
template <> inline void StorePixels<2>(uint32_t *pixel, __m64 value) {
    *reinterpret_cast<PixelPair *>(pixel) = value;
}
template <> inline void StorePixels<1>(uint32_t *pixel, __m64 value) {
    const uint32_t low = uint32_t(_mm_cvtsi64_si32(value));
    std::memcpy(pixel, &low, sizeof low);
}

// The five rows of a tested row's neighbourhood, clamped at the frame's edges.
struct NeighbourRows {
    const uint32_t *farAbove, *nearAbove, *centre, *nearBelow, *farBelow;
};

NeighbourRows RowsAround(const uint32_t *source, int32_t row, int32_t height, int32_t stride) {
    auto at = [&](int32_t y) { return source + ptrdiff_t(y) * stride; };
    return {at(row == 1 ? 0 : row - 2), at(row - 1), at(row), at(row + 1),
            at(row + 2 <= height - 1 ? row + 2 : row + 1)};
}

// 0xFF in each colour byte that is a vertical spike; takes sign-biased samples.
inline __m64 SpikeBytes(__m64 farAbove, __m64 nearAbove, __m64 centre, __m64 nearBelow,
                        __m64 farBelow) {
    // A peak fires unless the column falls away on both sides; a dip unless it rises on both.
    const __m64 peak = _mm_andnot_si64(
        _mm_and_si64(_mm_cmpgt_pi8(nearAbove, farAbove), _mm_cmpgt_pi8(nearBelow, farBelow)),
        _mm_and_si64(_mm_cmpgt_pi8(centre, nearAbove), _mm_cmpgt_pi8(centre, nearBelow)));
    const __m64 dip = _mm_andnot_si64(
        _mm_and_si64(_mm_cmpgt_pi8(farAbove, nearAbove), _mm_cmpgt_pi8(farBelow, nearBelow)),
        _mm_and_si64(_mm_cmpgt_pi8(nearAbove, centre), _mm_cmpgt_pi8(nearBelow, centre)));
    return _mm_and_si64(_mm_or_si64(peak, dip), ColourBytes());
}

// 0xFF in each colour byte above both near neighbours or below both: only these can be
// spikes. Cheaper than the whole test, it lets calm stretches of a row go by four pixels
// at a time.
inline __m64 SpikeCandidateBytes(const NeighbourRows &rows, int32_t x) {
    const __m64 bias = SignBias();
    const __m64 nearAbove = _mm_xor_si64(LoadPixels<2>(rows.nearAbove + x), bias);
    const __m64 centre = _mm_xor_si64(LoadPixels<2>(rows.centre + x), bias);
    const __m64 nearBelow = _mm_xor_si64(LoadPixels<2>(rows.nearBelow + x), bias);
    const __m64 peak =
        _mm_and_si64(_mm_cmpgt_pi8(centre, nearAbove), _mm_cmpgt_pi8(centre, nearBelow));
    const __m64 dip =
        _mm_and_si64(_mm_cmpgt_pi8(nearAbove, centre), _mm_cmpgt_pi8(nearBelow, centre));
    return _mm_or_si64(peak, dip);
}

inline bool AnyByteSet(__m64 bytes) {
    return _mm_cvtsi64_si32(_mm_packs_pi16(bytes, bytes)) != 0;
}

// Counts (bytes) and sums (16-bit lanes, one value per pixel) of the window samples that lie
// strictly inside the band.
struct WindowTally {
    __m64 counts, sumsFirst, sumsSecond;
};

template <int Pixels>
inline void TallyRow(WindowTally &tally, const uint32_t *pixel, __m64 lowerBiased,
                     __m64 upperBiased) {
    const __m64 zero = _mm_setzero_si64();
    const __m64 sample = LoadPixels<Pixels>(pixel);
    const __m64 biased = _mm_xor_si64(sample, SignBias());
    const __m64 inside =
        _mm_and_si64(_mm_cmpgt_pi8(biased, lowerBiased), _mm_cmpgt_pi8(upperBiased, biased));
    tally.counts = _mm_sub_pi8(tally.counts, inside);
    const __m64 counted = _mm_and_si64(sample, inside);
    tally.sumsFirst = _mm_add_pi16(tally.sumsFirst, _mm_unpacklo_pi8(counted, zero));
    if (Pixels == 2) {
        tally.sumsSecond = _mm_add_pi16(tally.sumsSecond, _mm_unpackhi_pi8(counted, zero));
    }
}

template <int Pixels>
WindowTally TallyWindow(const uint32_t *top, int32_t stride, int32_t rows, __m64 lowerBiased,
                        __m64 upperBiased) {
    WindowTally tally{_mm_setzero_si64(), _mm_setzero_si64(), _mm_setzero_si64()};
    if (rows == kMaxWindowRows) {
#pragma GCC unroll 9
        for (int32_t row = 0; row < kMaxWindowRows; ++row) {
            TallyRow<Pixels>(tally, top + ptrdiff_t(row) * stride, lowerBiased, upperBiased);
        }
        return tally;
    }
    for (int32_t row = 0; row < rows; ++row) {
        TallyRow<Pixels>(tally, top + ptrdiff_t(row) * stride, lowerBiased, upperBiased);
    }
    return tally;
}

// (sum + count / 2) / count in each lane of one pixel; 0 where the count is 0.
inline __m64 RoundedMeans(__m64 sums, __m64 counts) {
    const __m64 numerators = _mm_slli_pi16(_mm_add_pi16(sums, _mm_srli_pi16(counts, 1)), 2);
    const __m64 indexHalves = _mm_madd_pi16(counts, CountIndexWeights());
    const int32_t index =
        _mm_cvtsi64_si32(indexHalves) + _mm_cvtsi64_si32(_mm_srli_si64(indexHalves, 32));
    __m64 multipliers;
    std::memcpy(&multipliers, kLaneMultipliers.lanes[index], sizeof multipliers);
    return _mm_mulhi_pi16(numerators, multipliers);
}

// One walk down the window for all lanes, then the mean into each fired channel whose count
// is not 0; every other byte is written back as it was copied.
template <int Pixels>
void ReplaceFired(const uint32_t *windowTop, int32_t stride, int32_t windowRows, __m64 fired,
                  __m64 thresholds, uint32_t *target) {
    const __m64 zero = _mm_setzero_si64();
    // The destination still holds the copied centre pixels.
    const __m64 centre = LoadPixels<Pixels>(target);
    const __m64 lower = _mm_subs_pu8(centre, thresholds);
    const __m64 upper = _mm_adds_pu8(centre, thresholds);
    const WindowTally tally =
        TallyWindow<Pixels>(windowTop, stride, windowRows, _mm_xor_si64(lower, SignBias()),
                            _mm_xor_si64(upper, SignBias()));
    const __m64 meansFirst = RoundedMeans(tally.sumsFirst, _mm_unpacklo_pi8(tally.counts, zero));
    const __m64 meansSecond =
        Pixels == 2 ? RoundedMeans(tally.sumsSecond, _mm_unpackhi_pi8(tally.counts, zero)) : zero;
    const __m64 means = _mm_packs_pu16(meansFirst, meansSecond);
    const __m64 write = _mm_andnot_si64(_mm_cmpeq_pi8(tally.counts, zero), fired);
    StorePixels<Pixels>(target,
                        _mm_or_si64(_mm_and_si64(write, means), _mm_andnot_si64(write, centre)));
}

template <int Pixels>
inline void FilterPosition(const NeighbourRows &rows, int32_t x, const uint32_t *windowTop,
                           int32_t stride, int32_t windowRows, __m64 thresholds, uint32_t *target) {
    const __m64 bias = SignBias();
    const __m64 fired = SpikeBytes(_mm_xor_si64(LoadPixels<Pixels>(rows.farAbove + x), bias),
                                   _mm_xor_si64(LoadPixels<Pixels>(rows.nearAbove + x), bias),
                                   _mm_xor_si64(LoadPixels<Pixels>(rows.centre + x), bias),
                                   _mm_xor_si64(LoadPixels<Pixels>(rows.nearBelow + x), bias),
                                   _mm_xor_si64(LoadPixels<Pixels>(rows.farBelow + x), bias));
    if (!AnyByteSet(fired)) {
        return;
    }
    ReplaceFired<Pixels>(windowTop + x, stride, windowRows, fired, thresholds, target + x);
}

} // namespace

void FilterInnerRowsMmx(uint32_t packedThresholds, const uint32_t *source, uint32_t *destination,
                        int32_t width, int32_t height, int32_t stride) {
    const __m64 thresholds = _mm_set_pi32(int(packedThresholds), int(packedThresholds));
    for (int32_t j = 1; j <= height - 2; ++j) {
        const int32_t k = WindowStartRow(j);
        const NeighbourRows rows = RowsAround(source, j, height, stride);
        const int32_t windowRows = WindowRowCount(k, height);
        const uint32_t *windowTop = source + ptrdiff_t(k) * stride;
        uint32_t *target = destination + ptrdiff_t(j) * stride;
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const __m64 candidates =
                _mm_or_si64(SpikeCandidateBytes(rows, x), SpikeCandidateBytes(rows, x + 2));
            if (!AnyByteSet(_mm_and_si64(candidates, ColourBytes()))) {
                continue;
            }
            FilterPosition<2>(rows, x, windowTop, stride, windowRows, thresholds, target);
            FilterPosition<2>(rows, x + 2, windowTop, stride, windowRows, thresholds, target);
        }
        for (; x + 2 <= width; x += 2) {
            FilterPosition<2>(rows, x, windowTop, stride, windowRows, thresholds, target);
        }
        if (x < width) {
            FilterPosition<1>(rows, x, windowTop, stride, windowRows, thresholds, target);
        }
    }
    // Hands the registers back to the x87 unit: once per frame, after the last row.
    _mm_empty();
}
