#pragma once
// The repair mode's SIMD row kernels over a vector type V. rows_sse2.cpp and rows_avx2.cpp
// include it after simd_rows.h, whose TORVANE_KERNEL_INLINE it uses; everything here has
// internal linkage, so each file's copy keeps its own instruction set.
//
// A row goes in chunks: the marks of the chunk's samples (and of runLength - 1 steps
// beyond either end) into a buffer, one bit pattern per side, and their impulse tests
// into another; the run test on the marks by doubling spans of ANDs and ORs; then the
// samples, from the two buffers. Where the impulse test of a sample near either end of a
// row reaches columns outside it, and in rows shorter than a vector, the plain reference's
// tests go one by one (RepairBits).
#include "row_kernels.h"

namespace torvane::kernels {
namespace {

// Unsigned 8- and 16-bit lanes through one interface.
template <class V, class Sample> struct Lanes;

template <class V> struct Lanes<V, uint8_t> {
    using Vec = typename V::Vec;
    static Vec Set1(uint16_t v) { return V::Set1x8(uint8_t(v)); }
    static Vec Subs(Vec a, Vec b) { return V::SubsU8(a, b); }
    static Vec Sub(Vec a, Vec b) { return V::Sub8(a, b); }
    static Vec Max(Vec a, Vec b) { return V::MaxU8(a, b); }
    static Vec Min(Vec a, Vec b) { return V::MinU8(a, b); }
    static Vec IsZero(Vec a) { return V::CmpEq8(a, V::Zero()); }
};

template <class V> struct Lanes<V, uint16_t> {
    using Vec = typename V::Vec;
    static Vec Set1(uint16_t v) { return V::Set1x16(v); }
    static Vec Subs(Vec a, Vec b) { return V::SubsU16(a, b); }
    static Vec Sub(Vec a, Vec b) { return V::Sub16(a, b); }
    // SSE2 has no unsigned 16-bit max and min: a + (b - a saturated), a - (a - b saturated).
    static Vec Max(Vec a, Vec b) { return V::Add16(a, V::SubsU16(b, a)); }
    static Vec Min(Vec a, Vec b) { return V::Sub16(a, V::SubsU16(a, b)); }
    static Vec IsZero(Vec a) { return V::CmpEq16(a, V::Zero()); }
};

// The sources of one tested row, held apart from `rows`, which the stores to `out` might
// otherwise overwrite.
template <class Sample> struct RepairRows {
    const Sample *farAbove, *nearAbove, *centre, *nearBelow, *farBelow;
};

template <class V, class Sample> struct RepairHeights {
    typename V::Vec up, down; // 0 where the sample does not stand out on that side
};

// Lanes whose height is at least minHeight (>= 1).
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AtLeast(typename V::Vec height, typename V::Vec minimum) {
    using L = Lanes<V, Sample>;
    return L::IsZero(L::Subs(minimum, height));
}

// Lanes whose height is at most Times times part: the height less part, Times times over,
// saturates at 0.
template <int Times, class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AtMostTimes(typename V::Vec height, typename V::Vec part) {
    using L = Lanes<V, Sample>;
    for (int n = 0; n < Times; ++n) {
        height = L::Subs(height, part);
    }
    return L::IsZero(height);
}

// The heights of the samples from index i, as Height() in repair_plain.cpp: how far each
// stands out of its near neighbours' envelope, 0 where it tops a ridge (at most twice the
// shoulder) or sits on an edge (the near neighbours' difference at least edgeStep, and the
// height at most kEdgeFactor times it).
template <class V, class Sample>
TORVANE_KERNEL_INLINE RepairHeights<V, Sample> HeightsAt(const RepairRows<Sample> &rows, int i,
                                                         typename V::Vec edgeStep) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
    const Vec c = V::Load(rows.centre + i);
    const Vec farA = V::Load(rows.farAbove + i), farB = V::Load(rows.farBelow + i);
    const Vec up = L::Subs(c, L::Max(a, b));
    const Vec down = L::Subs(L::Min(a, b), c);
    const Vec shoulderUp = L::Min(L::Subs(a, farA), L::Subs(b, farB));
    const Vec shoulderDown = L::Min(L::Subs(farA, a), L::Subs(farB, b));
    const Vec ridgeUp = AtMostTimes<2, V, Sample>(up, shoulderUp);
    const Vec ridgeDown = AtMostTimes<2, V, Sample>(down, shoulderDown);
    const Vec edge = L::Sub(L::Max(a, b), L::Min(a, b));
    const Vec wideEdge = AtLeast<V, Sample>(edge, edgeStep);
    const Vec edgeUp = V::And(wideEdge, AtMostTimes<kEdgeFactor, V, Sample>(up, edge));
    const Vec edgeDown = V::And(wideEdge, AtMostTimes<kEdgeFactor, V, Sample>(down, edge));
    return {V::AndNot(V::Or(ridgeUp, edgeUp), up), V::AndNot(V::Or(ridgeDown, edgeDown), down)};
}

// Bit patterns of the mark buffers: one side's marks in one half of each lane, so that
// both sides' runs go through the same ANDs and ORs.
template <class Sample> constexpr Sample kUpBits = Sample(sizeof(Sample) == 1 ? 0x0F : 0x00FF);
template <class Sample> constexpr Sample kDownBits = Sample(sizeof(Sample) == 1 ? 0xF0 : 0xFF00);

// Samples of the row one pass of the run test takes, and the zeros kept before and after
// them in its buffers (at least the farthest run reach, (kMaxRunLength - 1) * 4, plus a
// vector).
constexpr int kRunChunk = 2048;
constexpr int kRunSlack = 96;
static_assert(kRunSlack >= (kMaxRunLength - 1) * 4 + 32, "slack below the farthest reach");

// The bits of one sample, as the vector lanes hold them.
template <class Sample> Sample ScalarBits(int bits, int mask) {
    return Sample(((bits & mask) != 0 ? kUpBits<Sample> : 0) |
                  ((bits & (mask << 1)) != 0 ? kDownBits<Sample> : 0));
}

// The run test's spans: the largest power of two not above runLength, and the offset of
// the rest, which both its AND and its last OR use.
struct SupportSpans {
    int largestPower;
    int rest; // (runLength - largestPower) * step
};

inline SupportSpans MakeSupportSpans(int runLength, int step) {
    int span = 1;
    while (span * 2 <= runLength) {
        span *= 2;
    }
    return {span, (runLength - span) * step};
}

// The run test on a row buffer, in place: first, each lane's window of runLength samples
// (step apart) from it all marked, by doubling the ANDed span up to largestPower and one
// AND of the rest; then whether any such window holds the lane, by doubling the ORed span
// the other way up to largestPower: the caller ORs in the index `rest` before (the last
// step). Indices from 0 to end are processed, those read beyond lie in the slack.
template <class V, class Sample>
void RunSupport(Sample *buffer, int end, const SupportSpans &spans, int step) {
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    for (int span = 1; span < spans.largestPower; span *= 2) {
        for (int i = 0; i < end; i += kLanes) {
            V::Store(buffer + i, V::And(V::Load(buffer + i), V::Load(buffer + i + span * step)));
        }
    }
    if (spans.rest > 0) {
        for (int i = 0; i < end; i += kLanes) {
            V::Store(buffer + i, V::And(V::Load(buffer + i), V::Load(buffer + i + spans.rest)));
        }
    }
    for (int k = 1; k < spans.largestPower; k *= 2) {
        for (int i = end - kLanes; i >= 0; i -= kLanes) {
            V::Store(buffer + i, V::Or(V::Load(buffer + i), V::Load(buffer + i - k * step)));
        }
    }
}

// The marks and impulse tests of the samples from index at of a row of count, in the bit
// patterns. The calm rows' spread is only gathered where some sample is high enough to be
// an impulse; where the columns kCalmReach steps to the left or right of a sample leave
// the row (a vector at either end of it), such samples take the plain reference's test.
template <class V, class Sample>
TORVANE_KERNEL_INLINE void StoreMarks(const RowSources<Sample> &sources, const RepairRule &rule,
                                      const RepairRows<Sample> &rows, int at, int count,
                                      typename V::Vec minHeight, typename V::Vec impulseHeight,
                                      typename V::Vec edgeStep, Sample *marks, Sample *impulses) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    const int step = rule.step;
    const Vec upBits = L::Set1(kUpBits<Sample>);
    const Vec downBits = L::Set1(kDownBits<Sample>);
    const RepairHeights<V, Sample> h = HeightsAt<V, Sample>(rows, at, edgeStep);
    V::Store(marks, V::Or(V::And(AtLeast<V, Sample>(h.up, minHeight), upBits),
                          V::And(AtLeast<V, Sample>(h.down, minHeight), downBits)));
    const Vec strongUp = AtLeast<V, Sample>(h.up, impulseHeight);
    const Vec strongDown = AtLeast<V, Sample>(h.down, impulseHeight);
    if (V::AllZero(V::Or(strongUp, strongDown))) {
        V::Store(impulses, V::Zero());
        return;
    }
    if (at < kCalmReach * step || at + kLanes + kCalmReach * step > count) {
        for (int k = 0; k < kLanes; ++k) {
            impulses[k] = ScalarBits<Sample>(RepairBits(sources, rule, at + k, count), 4);
        }
        return;
    }
    // The spread of the two rows above and the two below over the columns kCalmReach steps
    // to either side; calm where kCalmFactor times it is below the height.
    const Sample *const calmRows[] = {rows.farAbove, rows.nearAbove, rows.nearBelow, rows.farBelow};
    Vec highest = V::Load(rows.nearAbove + at), lowest = highest;
    for (const Sample *row : calmRows) {
        for (int k = -kCalmReach; k <= kCalmReach; ++k) {
            const Vec v = V::Load(row + at + k * step);
            highest = L::Max(highest, v);
            lowest = L::Min(lowest, v);
        }
    }
    const Vec spread = L::Sub(highest, lowest);
    const Vec impulseUp = V::AndNot(AtMostTimes<kCalmFactor, V, Sample>(h.up, spread), strongUp);
    const Vec impulseDown =
        V::AndNot(AtMostTimes<kCalmFactor, V, Sample>(h.down, spread), strongDown);
    V::Store(impulses, V::Or(V::And(impulseUp, upBits), V::And(impulseDown, downBits)));
}

template <class V, class Sample>
void RepairRowSimd(const RowSources<Sample> &sources, const RepairRule &rule, int count,
                   Sample *out) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    const RepairRows<Sample> rows{sources.farAbove, sources.nearAbove, sources.centre,
                                  sources.nearBelow, sources.farBelow};
    const int reach = (rule.runLength - 1) * rule.step;
    const Vec writable = sizeof(Sample) == 1 ? V::Broadcast4(rule.writable) : L::IsZero(V::Zero());
    const Vec minHeight = L::Set1(rule.minHeight);
    const Vec impulseHeight = L::Set1(rule.impulseHeight);
    const Vec edgeStep = L::Set1(rule.edgeStep);
    const Vec upBits = L::Set1(kUpBits<Sample>), downBits = L::Set1(kDownBits<Sample>);
    const SupportSpans spans = MakeSupportSpans(rule.runLength, rule.step);
    // Marks, then run support, from runs[kRunSlack]; beside them, the impulse tests.
    alignas(32) Sample runs[kRunSlack + kRunChunk + 2 * kRunSlack + kRunSlack];
    alignas(32) Sample impulses[kRunChunk + 2 * kRunSlack];
    for (int first = 0; first < count; first += kRunChunk) {
        const int last = first + kRunChunk < count ? first + kRunChunk : count;
        // Marks of samples first - reach to last + reach (0 outside the row), a whole
        // number of vectors, and zeros after them.
        const int start = first - reach;
        const int marked = (last - first + 2 * reach + kLanes - 1) / kLanes * kLanes;
        Sample *const marks = runs + kRunSlack;
        for (int i = 0; i < kRunSlack; ++i) {
            runs[i] = 0;
            marks[marked + i] = 0;
        }
        // Samples lo to hi - 1 are in the row: whole vectors, the last one ending at hi
        // (overlapping the one before; it stores the same values again), or one by one in a
        // row shorter than a vector.
        const int lo = start > 0 ? start : 0;
        const int hi = start + marked < count ? start + marked : count;
        for (int q = start; q < lo; ++q) {
            marks[q - start] = impulses[q - start] = 0;
        }
        for (int q = hi; q < start + marked; ++q) {
            marks[q - start] = impulses[q - start] = 0;
        }
        if (hi - lo < kLanes) {
            for (int q = lo; q < hi; ++q) {
                const int bits = RepairBits(sources, rule, q, count);
                marks[q - start] = ScalarBits<Sample>(bits, 1);
                impulses[q - start] = ScalarBits<Sample>(bits, 4);
            }
        }
        for (int q = lo; hi - lo >= kLanes; q += kLanes) {
            const int at = q + kLanes <= hi ? q : hi - kLanes;
            StoreMarks<V, Sample>(sources, rule, rows, at, count, minHeight, impulseHeight,
                                  edgeStep, marks + (at - start), impulses + (at - start));
            if (at != q || q + kLanes == hi) {
                break;
            }
        }
        RunSupport<V, Sample>(marks, marked, spans, rule.step);
        // Samples first to last, at index reach of the buffers.
        const Sample *const support = marks + reach;
        const Sample *const impulse = impulses + reach;
        int i = first;
        for (; i + kLanes <= last; i += kLanes) {
            const int at = i - first;
            const Vec fired = V::And(V::Or(V::Or(V::Load(support + at), V::Load(impulse + at)),
                                           V::Load(support + at - spans.rest)),
                                     writable);
            const Vec centre = V::Load(rows.centre + i);
            if (V::AllZero(fired)) {
                V::Store(out + i, centre);
                continue;
            }
            const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
            const Vec fireUp = L::IsZero(V::AndNot(fired, upBits));
            const Vec fireDown = L::IsZero(V::AndNot(fired, downBits));
            V::Store(out + i,
                     V::Select(fireUp, L::Max(a, b), V::Select(fireDown, L::Min(a, b), centre)));
        }
        for (; i < last; ++i) {
            const int at = i - first;
            const Sample fired = Sample(support[at] | support[at - spans.rest] | impulse[at]);
            const Sample a = rows.nearAbove[i], b = rows.nearBelow[i];
            const bool writableSample = sizeof(Sample) == 2 || rule.writable[i % 4] != 0;
            out[i] = !writableSample                    ? rows.centre[i]
                     : (fired & kUpBits<Sample>) != 0   ? (a > b ? a : b)
                     : (fired & kDownBits<Sample>) != 0 ? (a < b ? a : b)
                                                        : rows.centre[i];
        }
    }
}

template <class V> void InitSimdRepairKernels(KernelSet &set) {
    set.byteRepair = RepairRowSimd<V, uint8_t>;
    set.wordRepair = RepairRowSimd<V, uint16_t>;
}

} // namespace
} // namespace torvane::kernels
