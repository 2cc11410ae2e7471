#pragma once
// The repair mode's SIMD row kernels over a vector type V, included by rows_sse2.cpp and
// rows_avx2.cpp after simd_rows.h (whose TORVANE_KERNEL_INLINE it uses) (internal linkage, each
// file's own instruction set).
//
// For the vector at sample i, the heights of the samples at i + k * step for k from
// -(runLength - 1) to runLength - 1 (each a shifted load of the five rows), so that the
// run through each lane is counted in lanes: consecutive marks to the left and to the
// right. Vectors whose shifted loads would leave the row go through the plain reference,
// as do lanes past the last whole vector; so does nothing else.
#include "row_kernels.h"

namespace torvane::kernels {
namespace {

// The plain reference for either sample size.
TORVANE_KERNEL_INLINE void PlainRepair(const ByteRows &rows, const RepairRule &rule, int first,
                                       int end, int count, uint8_t *out) {
    PlainByteRepair(rows, rule, first, end, count, out);
}
TORVANE_KERNEL_INLINE void PlainRepair(const WordRows &rows, const RepairRule &rule, int first,
                                       int end, int count, uint16_t *out) {
    PlainWordRepair(rows, rule, first, end, count, out);
}

// Unsigned 8- and 16-bit lanes through one interface.
template <class V, class Sample> struct Lanes;

template <class V> struct Lanes<V, uint8_t> {
    using Vec = typename V::Vec;
    static Vec Set1(uint16_t v) { return V::Set1x8(uint8_t(v)); }
    static Vec Subs(Vec a, Vec b) { return V::SubsU8(a, b); }
    static Vec Sub(Vec a, Vec b) { return V::Sub8(a, b); }
    static Vec Add(Vec a, Vec b) { return V::Add8(a, b); }
    static Vec Max(Vec a, Vec b) { return V::MaxU8(a, b); }
    static Vec Min(Vec a, Vec b) { return V::MinU8(a, b); }
    static Vec IsZero(Vec a) { return V::CmpEq8(a, V::Zero()); }
};

template <class V> struct Lanes<V, uint16_t> {
    using Vec = typename V::Vec;
    static Vec Set1(uint16_t v) { return V::Set1x16(v); }
    static Vec Subs(Vec a, Vec b) { return V::SubsU16(a, b); }
    static Vec Sub(Vec a, Vec b) { return V::Sub16(a, b); }
    static Vec Add(Vec a, Vec b) { return V::Add16(a, b); }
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

// The heights of the samples from index i, as Height() in repair_plain.cpp: how far each
// stands out of its near neighbours' envelope, 0 where it tops a ridge (twice the
// shoulder at least the height: h - s - s saturates at 0).
template <class V, class Sample>
TORVANE_KERNEL_INLINE RepairHeights<V, Sample> HeightsAt(const RepairRows<Sample> &rows, int i) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
    const Vec c = V::Load(rows.centre + i);
    const Vec farA = V::Load(rows.farAbove + i), farB = V::Load(rows.farBelow + i);
    const Vec up = L::Subs(c, L::Max(a, b));
    const Vec down = L::Subs(L::Min(a, b), c);
    const Vec shoulderUp = L::Min(L::Subs(a, farA), L::Subs(b, farB));
    const Vec shoulderDown = L::Min(L::Subs(farA, a), L::Subs(farB, b));
    const Vec ridgeUp = L::IsZero(L::Subs(L::Subs(up, shoulderUp), shoulderUp));
    const Vec ridgeDown = L::IsZero(L::Subs(L::Subs(down, shoulderDown), shoulderDown));
    return {V::AndNot(ridgeUp, up), V::AndNot(ridgeDown, down)};
}

// Lanes whose height is at least minHeight (>= 1).
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AtLeast(typename V::Vec height, typename V::Vec minimum) {
    using L = Lanes<V, Sample>;
    return L::IsZero(L::Subs(minimum, height));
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
    const int runLength = rule.runLength;
    const int step = rule.step;
    const Vec writable = sizeof(Sample) == 1 ? V::Broadcast4(rule.writable) : L::IsZero(V::Zero());
    const Vec minHeight = L::Set1(rule.minHeight);
    const Vec impulseHeight = L::Set1(rule.impulseHeight);
    const Vec lowest =
        L::Set1(rule.minHeight < rule.impulseHeight ? rule.minHeight : rule.impulseHeight);
    const Vec neededBesides = L::Set1(uint16_t(runLength - 1));
    const int first = reach < count ? reach : count;
    PlainRepair(sources, rule, 0, first, count, out);
    int i = first;
    for (; i + kLanes + reach <= count; i += kLanes) {
        const RepairHeights<V, Sample> centre = HeightsAt<V, Sample>(rows, i);
        const Vec centreRow = V::Load(rows.centre + i);
        const Vec candidates = V::And(
            V::Or(AtLeast<V, Sample>(centre.up, lowest), AtLeast<V, Sample>(centre.down, lowest)),
            writable);
        if (V::AllZero(candidates)) {
            V::Store(out + i, centreRow);
            continue;
        }
        // Consecutive marks beside each lane, left then right.
        const Vec ones = L::IsZero(V::Zero());
        Vec besideUp = V::Zero(), besideDown = V::Zero();
        for (int side = -1; side <= 1; side += 2) {
            Vec runUp = ones, runDown = ones;
            for (int k = 1; k < runLength; ++k) {
                const RepairHeights<V, Sample> h = HeightsAt<V, Sample>(rows, i + side * k * step);
                runUp = V::And(runUp, AtLeast<V, Sample>(h.up, minHeight));
                runDown = V::And(runDown, AtLeast<V, Sample>(h.down, minHeight));
                besideUp = L::Sub(besideUp, runUp);
                besideDown = L::Sub(besideDown, runDown);
            }
        }
        const Vec supportedUp = L::IsZero(L::Subs(neededBesides, besideUp));
        const Vec supportedDown = L::IsZero(L::Subs(neededBesides, besideDown));
        const Vec fireUp =
            V::And(V::Or(V::And(AtLeast<V, Sample>(centre.up, minHeight), supportedUp),
                         AtLeast<V, Sample>(centre.up, impulseHeight)),
                   writable);
        const Vec fireDown =
            V::And(V::Or(V::And(AtLeast<V, Sample>(centre.down, minHeight), supportedDown),
                         AtLeast<V, Sample>(centre.down, impulseHeight)),
                   writable);
        const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
        const Vec repaired =
            V::Select(fireUp, L::Max(a, b), V::Select(fireDown, L::Min(a, b), centreRow));
        V::Store(out + i, repaired);
    }
    PlainRepair(sources, rule, i, count, count, out);
}

template <class V> void InitSimdRepairKernels(KernelSet &set) {
    set.byteRepair = RepairRowSimd<V, uint8_t>;
    set.wordRepair = RepairRowSimd<V, uint16_t>;
}

} // namespace
} // namespace torvane::kernels
