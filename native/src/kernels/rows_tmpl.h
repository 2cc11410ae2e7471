#pragma once
// The band modes' SIMD row kernels, a template compiled once per instruction set: written
// over a vector type V, which rows_sse2.cpp (16 bytes) and rows_avx2.cpp (32 bytes) define
// and hand to InitSimdKernels. Everything here has internal linkage, so each file's copy
// keeps its own instruction set.
//
// Adjacent samples of one row go through together: the spike test for the whole vector
// (a vector whose samples all equal a near neighbour, or where none fires, is a plain
// copy), then one walk down its window with compares and adds in 8-bit (counts) and 16- or
// 32-bit (sums) lanes, and the means. The window rows are the same for every sample of the row. The
// samples after the last whole vector go through the plain reference.
//
// Unsigned compares without unsigned compare instructions: a <= b is subs(a, b) == 0.
// A sample s lies in the closed band [lower, upper] when s - lower <= upper - lower
// (wrapping), and in the open band when s - (lower + 1) < upper - lower - 1, tested as
// "not (upper - lower - 1) <= s - (lower + 1)" with the first term saturated at 0, so
// that a band of width 0 or 1 holds nothing.
#include "filter_rule/mean_reciprocal.h"
#include "kernel_inline.h"
#include "row_kernels.h"

namespace torvane::kernels {
namespace {

// ceil(2^14 / count) for counts 0 to 15 (0 for 0 and above the window's 9 rows), split
// into low and high bytes for table lookups.
struct ReciprocalBytes {
    uint8_t bytes[16];
};
constexpr ReciprocalBytes MakeReciprocalBytes(int shift) {
    ReciprocalBytes table{};
    for (int count = 1; count <= kMaxWindowRows; ++count) {
        table.bytes[count] = uint8_t(MeanReciprocal(count) >> shift);
    }
    return table;
}
alignas(16) constexpr ReciprocalBytes kReciprocalLow = MakeReciprocalBytes(0);
alignas(16) constexpr ReciprocalBytes kReciprocalHigh = MakeReciprocalBytes(8);

template <class V> TORVANE_KERNEL_INLINE typename V::Vec IsZero8(typename V::Vec a) {
    return V::CmpEq8(a, V::Zero());
}
template <class V> TORVANE_KERNEL_INLINE typename V::Vec IsZero16(typename V::Vec a) {
    return V::CmpEq16(a, V::Zero());
}

// ---- 8-bit samples ----

// Sums in 16-bit lanes: of the bytes at odd positions, and of each lane's whole word, which
// holds the even sum plus 256 times the odd sum modulo 2^16; the even sum (at most
// 9 * 255) follows from the two.
template <class V> struct ByteTally {
    typename V::Vec counted; // closed band: samples inside; open band: samples outside
    typename V::Vec sumsWords, sumsOdd;
};

template <class V, int Band>
TORVANE_KERNEL_INLINE void TallyByteRow(ByteTally<V> &tally, const uint8_t *sample,
                                        typename V::Vec lower, typename V::Vec width) {
    using Vec = typename V::Vec;
    const Vec s = V::Load(sample);
    Vec counted;
    if (Band == kClosedBand) {
        counted = IsZero8<V>(V::SubsU8(V::Sub8(s, lower), width));
        tally.counted = V::Sub8(tally.counted, counted);
        counted = V::And(counted, s);
    } else {
        // lower and width here are lower + 1 and width - 1 saturated.
        const Vec outside = IsZero8<V>(V::SubsU8(width, V::Sub8(s, lower)));
        tally.counted = V::Sub8(tally.counted, outside);
        counted = V::AndNot(outside, s);
    }
    tally.sumsWords = V::Add16(tally.sumsWords, counted);
    tally.sumsOdd = V::Add16(tally.sumsOdd, V::template Srli16<8>(counted));
    // Keeps the row's adds in order: regrouped, they need more registers than there are
    // and the window's tallies spill to the stack.
    __asm__("" : "+x"(tally.sumsWords), "+x"(tally.sumsOdd), "+x"(tally.counted));
}

template <class V, int Band, int Rows>
TORVANE_KERNEL_INLINE void TallyByteWindowOf(ByteTally<V> &tally, const uint8_t *top,
                                             ptrdiff_t stride, int rows, typename V::Vec lower,
                                             typename V::Vec width) {
    const int n = Rows > 0 ? Rows : rows;
    for (int row = 0; row < n; ++row, top += stride) {
        TallyByteRow<V, Band>(tally, top, lower, width);
    }
}

// The rounded means (sum + count / 2) / count in 16-bit lanes, each the module's division:
// the high half of (sum + count / 2) * 4 times ceil(2^14 / count).
template <class V>
TORVANE_KERNEL_INLINE typename V::Vec MeanWords(typename V::Vec sums, typename V::Vec halfCounts,
                                                typename V::Vec reciprocals) {
    return V::MulHi16(V::template Slli16<2>(V::Add16(sums, halfCounts)), reciprocals);
}

// The window's count for every sample: one count for all lanes.
struct UsualCount {
    int16_t halfCount, reciprocal;
};

// The rounded means of one vector's bytes where every lane has the window's count: no
// lookup of reciprocals.
template <class V>
TORVANE_KERNEL_INLINE typename V::Vec ByteMeansOfWholeWindow(const ByteTally<V> &tally,
                                                             UsualCount usual) {
    using Vec = typename V::Vec;
    const Vec sumsEven = V::Sub16(tally.sumsWords, V::template Slli16<8>(tally.sumsOdd));
    const Vec halfCounts = V::Set1x16(uint16_t(usual.halfCount));
    const Vec reciprocals = V::Set1x16(uint16_t(usual.reciprocal));
    return V::Or(MeanWords<V>(sumsEven, halfCounts, reciprocals),
                 V::template Slli16<8>(MeanWords<V>(tally.sumsOdd, halfCounts, reciprocals)));
}

// The rounded means of one vector's bytes, each by its own count; 0 where count is 0.
template <class V>
TORVANE_KERNEL_INLINE typename V::Vec ByteMeans(const ByteTally<V> &tally, typename V::Vec counts) {
    using Vec = typename V::Vec;
    const Vec sumsEven = V::Sub16(tally.sumsWords, V::template Slli16<8>(tally.sumsOdd));
    const Vec lowBytes = V::Set1x16(0x00FF);
    const Vec countsEven = V::And(counts, lowBytes);
    const Vec countsOdd = V::template Srli16<8>(counts);
    Vec reciprocalLow, reciprocalHigh;
    V::LookUp16(counts, kReciprocalLow.bytes, kReciprocalHigh.bytes, reciprocalLow, reciprocalHigh);
    const Vec reciprocalEven =
        V::Or(V::And(reciprocalLow, lowBytes), V::template Slli16<8>(reciprocalHigh));
    const Vec reciprocalOdd =
        V::Or(V::template Srli16<8>(reciprocalLow), V::AndNot(lowBytes, reciprocalHigh));
    const Vec meansEven = MeanWords<V>(sumsEven, V::template Srli16<1>(countsEven), reciprocalEven);
    const Vec meansOdd =
        MeanWords<V>(tally.sumsOdd, V::template Srli16<1>(countsOdd), reciprocalOdd);
    return V::Or(meansEven, V::template Slli16<8>(meansOdd));
}

template <class V, int Band>
void ByteRowSimd(const ByteRows &rows, const BytePattern &pattern, int count, uint8_t *out) {
    using Vec = typename V::Vec;
    const Vec thresholds = V::Broadcast4(pattern.threshold);
    const Vec writable = V::Broadcast4(pattern.writable);
    const Vec one = V::Set1x8(1);
    const Vec windowRows = V::Set1x8(uint8_t(rows.windowRows));
    // Held apart from `rows`, which the stores to `out` might otherwise overwrite.
    const uint8_t *const farAboveRow = rows.farAbove, *const nearAboveRow = rows.nearAbove;
    const uint8_t *const centreRow = rows.centre, *const nearBelowRow = rows.nearBelow;
    const uint8_t *const farBelowRow = rows.farBelow, *const windowTop = rows.windowTop;
    const ptrdiff_t stride = rows.stride;
    const int windowRowCount = rows.windowRows;
    // From the tables, not MeanReciprocal() at run time: an inline function shared with
    // other files must not be compiled here with this file's instruction set.
    const UsualCount usual{
        int16_t(windowRowCount / 2),
        int16_t(kReciprocalLow.bytes[windowRowCount] | kReciprocalHigh.bytes[windowRowCount] << 8)};
    int i = 0;
    for (; i + V::kBytes <= count; i += V::kBytes) {
        // A sample equal to a near neighbour is no spike: the quick way past flat parts,
        // first by the row above alone.
        const Vec nearAbove = V::Load(nearAboveRow + i);
        const Vec centre = V::Load(centreRow + i);
        const Vec changedFromAbove = V::Xor(centre, nearAbove);
        if (V::NoneInBoth(changedFromAbove, writable)) {
            V::Store(out + i, centre);
            continue;
        }
        const Vec nearBelow = V::Load(nearBelowRow + i);
        if (V::NoneInBoth(V::MinU8(changedFromAbove, V::Xor(centre, nearBelow)), writable)) {
            V::Store(out + i, centre);
            continue;
        }
        // Candidates: above both near neighbours (peak) or below both (dip).
        const Vec notPeak = IsZero8<V>(V::SubsU8(centre, V::MaxU8(nearAbove, nearBelow)));
        const Vec notDip = IsZero8<V>(V::SubsU8(V::MinU8(nearAbove, nearBelow), centre));
        const Vec farAbove = V::Load(farAboveRow + i);
        const Vec farBelow = V::Load(farBelowRow + i);
        // A peak fires unless the column falls on beyond it on both sides; a dip unless it
        // climbs on on both.
        const Vec peakFires =
            IsZero8<V>(V::MinU8(V::SubsU8(nearAbove, farAbove), V::SubsU8(nearBelow, farBelow)));
        const Vec dipFires =
            IsZero8<V>(V::MinU8(V::SubsU8(farAbove, nearAbove), V::SubsU8(farBelow, nearBelow)));
        const Vec fired =
            V::And(V::Or(V::AndNot(notPeak, peakFires), V::AndNot(notDip, dipFires)), writable);
        if (V::AllZero(fired)) {
            V::Store(out + i, centre);
            continue;
        }
        Vec lower = V::SubsU8(centre, thresholds);
        Vec width = V::Sub8(V::AddsU8(centre, thresholds), lower);
        if (Band == kOpenBand) {
            lower = V::Add8(lower, one);
            width = V::SubsU8(width, one);
        }
        ByteTally<V> tally{V::Zero(), V::Zero(), V::Zero()};
        if (windowRowCount == kMaxWindowRows) {
            TallyByteWindowOf<V, Band, kMaxWindowRows>(tally, windowTop + i, stride, 0, lower,
                                                       width);
        } else {
            TallyByteWindowOf<V, Band, 0>(tally, windowTop + i, stride, windowRowCount, lower,
                                          width);
        }
        // The common case: every fired lane counts its whole window.
        const bool wholeWindows =
            Band == kClosedBand ? V::AllZero(V::AndNot(V::CmpEq8(tally.counted, windowRows), fired))
                                : V::AllZero(V::And(tally.counted, fired));
        if (wholeWindows) {
            V::Store(out + i, V::Select(fired, ByteMeansOfWholeWindow<V>(tally, usual), centre));
            continue;
        }
        const Vec counts = Band == kClosedBand ? tally.counted : V::Sub8(windowRows, tally.counted);
        const Vec write = V::AndNot(IsZero8<V>(counts), fired);
        V::Store(out + i, V::Select(write, ByteMeans<V>(tally, counts), centre));
    }
    PlainByteSamples(Band, rows, pattern, i, count, out);
}

// ---- 16-bit samples ----

template <class V> struct WordTally {
    typename V::Vec counted;           // 16-bit lanes, as for bytes
    typename V::Vec sumsLow, sumsHigh; // 32-bit lanes: the low and high halves' samples
};

template <class V, int Band>
TORVANE_KERNEL_INLINE void TallyWordRow(WordTally<V> &tally, const uint16_t *sample,
                                        typename V::Vec lower, typename V::Vec width) {
    using Vec = typename V::Vec;
    const Vec s = V::Load(sample);
    Vec counted;
    if (Band == kClosedBand) {
        counted = IsZero16<V>(V::SubsU16(V::Sub16(s, lower), width));
        tally.counted = V::Sub16(tally.counted, counted);
        counted = V::And(counted, s);
    } else {
        const Vec outside = IsZero16<V>(V::SubsU16(width, V::Sub16(s, lower)));
        tally.counted = V::Sub16(tally.counted, outside);
        counted = V::AndNot(outside, s);
    }
    tally.sumsLow = V::Add32(tally.sumsLow, V::UnpackLo16(counted, V::Zero()));
    tally.sumsHigh = V::Add32(tally.sumsHigh, V::UnpackHi16(counted, V::Zero()));
}

// (sum + count / 2) / count in 32-bit lanes through single floats: every numerator is below
// 9 * 65535 + 5 < 2^24, so exact, and a quotient that is not whole lies at least 1/9 from
// the next whole number, far more than the rounding of the division, so truncation gives
// the integer quotient. A count of 0 divides by 1; those lanes are not written.
template <class V>
TORVANE_KERNEL_INLINE typename V::Vec WordQuotients(typename V::Vec sums, typename V::Vec counts) {
    using Vec = typename V::Vec;
    const Vec numerators = V::Add32(sums, V::template Srli32<1>(counts));
    const Vec divisors = V::Sub32(counts, V::CmpEq32(counts, V::Zero()));
    return V::DivideTruncated32(numerators, divisors);
}

template <class V, int Band>
void WordRowSimd(const WordRows &rows, WordBand band, int count, uint16_t *out) {
    using Vec = typename V::Vec;
    constexpr int kWords = V::kBytes / 2;
    const Vec threshold = V::Set1x16(band.threshold);
    const Vec maxValue = V::Set1x16(band.maxValue);
    const Vec one = V::Set1x16(1);
    const Vec windowRows = V::Set1x16(uint16_t(rows.windowRows));
    const auto *windowTop = reinterpret_cast<const unsigned char *>(rows.windowTop);
    int i = 0;
    for (; i + kWords <= count; i += kWords) {
        const Vec nearAbove = V::Load(rows.nearAbove + i);
        const Vec centre = V::Load(rows.centre + i);
        const Vec nearBelow = V::Load(rows.nearBelow + i);
        const Vec notPeak = V::Or(IsZero16<V>(V::SubsU16(centre, nearAbove)),
                                  IsZero16<V>(V::SubsU16(centre, nearBelow)));
        const Vec notDip = V::Or(IsZero16<V>(V::SubsU16(nearAbove, centre)),
                                 IsZero16<V>(V::SubsU16(nearBelow, centre)));
        if (V::AllSet(V::And(notPeak, notDip))) {
            V::Store(out + i, centre);
            continue;
        }
        const Vec farAbove = V::Load(rows.farAbove + i);
        const Vec farBelow = V::Load(rows.farBelow + i);
        const Vec peakFires = V::Or(IsZero16<V>(V::SubsU16(nearAbove, farAbove)),
                                    IsZero16<V>(V::SubsU16(nearBelow, farBelow)));
        const Vec dipFires = V::Or(IsZero16<V>(V::SubsU16(farAbove, nearAbove)),
                                   IsZero16<V>(V::SubsU16(farBelow, nearBelow)));
        const Vec fired = V::Or(V::AndNot(notPeak, peakFires), V::AndNot(notDip, dipFires));
        if (V::AllZero(fired)) {
            V::Store(out + i, centre);
            continue;
        }
        // upper = min(maxValue, centre + threshold), as maxValue - max(0, maxValue - centre
        // - threshold).
        Vec lower = V::SubsU16(centre, threshold);
        const Vec upper = V::Sub16(maxValue, V::SubsU16(V::Sub16(maxValue, centre), threshold));
        Vec width = V::Sub16(upper, lower);
        if (Band == kOpenBand) {
            lower = V::Add16(lower, one);
            width = V::SubsU16(width, one);
        }
        WordTally<V> tally{V::Zero(), V::Zero(), V::Zero()};
        for (int row = 0; row < rows.windowRows; ++row) {
            const auto *sample =
                reinterpret_cast<const uint16_t *>(windowTop + ptrdiff_t(row) * rows.stride);
            TallyWordRow<V, Band>(tally, sample + i, lower, width);
        }
        const Vec counts =
            Band == kClosedBand ? tally.counted : V::Sub16(windowRows, tally.counted);
        const Vec means =
            V::PackU32ToU16(WordQuotients<V>(tally.sumsLow, V::UnpackLo16(counts, V::Zero())),
                            WordQuotients<V>(tally.sumsHigh, V::UnpackHi16(counts, V::Zero())));
        const Vec write = V::AndNot(IsZero16<V>(counts), fired);
        V::Store(out + i, V::Select(write, means, centre));
    }
    PlainWordSamples(Band, rows, band, i, count, out);
}

template <class V> void InitSimdKernels(KernelSet &set) {
    set.byteRow[kOpenBand] = ByteRowSimd<V, kOpenBand>;
    set.byteRow[kClosedBand] = ByteRowSimd<V, kClosedBand>;
    set.wordRow[kOpenBand] = WordRowSimd<V, kOpenBand>;
    set.wordRow[kClosedBand] = WordRowSimd<V, kClosedBand>;
}

} // namespace
} // namespace torvane::kernels
