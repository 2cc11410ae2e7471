#pragma once
// The repair mode's SIMD row kernels, a template compiled once per instruction set: written
// over a vector type V, which rows_sse2.cpp and rows_avx2.cpp define and hand to
// InitSimdRepairKernels. Everything here has internal linkage, so each file's copy keeps
// its own instruction set.
//
// A row goes in chunks: the marks of the chunk's units (and of the run's reach beyond either
// end) into a buffer, one bit pattern per side, their impulse tests into another, the
// temporal repair's marks into a third and the marks the frames around clearly repair into a
// fourth; the run tests on the marks by doubling spans of ANDs and ORs; then the samples,
// from the buffers. A vector whose samples stand out of nothing by
// the least height that counts is marked at once, and a chunk with nothing marked is copied.
// Whole pixels (four bytes, the writable ones joined) are whole 32-bit lanes: vectors start
// on a pixel. Where a test of a sample near either end of a row reaches columns outside it,
// and in rows shorter than a vector, the plain reference's tests go one by one (RepairBits,
// TemporalMarkAt, ClearMarkAt).
#include "kernel_inline.h"
#include "row_kernels.h"

#include <cstring>
#include <initializer_list>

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

template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AbsDiff(typename V::Vec a, typename V::Vec b) {
    using L = Lanes<V, Sample>;
    return V::Or(L::Subs(a, b), L::Subs(b, a));
}

template <class V, class Sample> TORVANE_KERNEL_INLINE typename V::Vec AllOnes() {
    return Lanes<V, Sample>::IsZero(V::Zero());
}

// Lanes whose height is at least minimum (>= 1).
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AtLeast(typename V::Vec height, typename V::Vec minimum) {
    using L = Lanes<V, Sample>;
    return L::IsZero(L::Subs(minimum, height));
}

// Lanes whose value is at most limit.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AtMost(typename V::Vec value, typename V::Vec limit) {
    using L = Lanes<V, Sample>;
    return L::IsZero(L::Subs(value, limit));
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

// A unit's samples joined: on whole pixels, the four bytes of each 32-bit lane, the writable
// ones only; otherwise each sample is its own unit.
template <class V, class Sample> struct UnitJoin {
    using Vec = typename V::Vec;
    bool wholePixels;
    Vec writable;

    static Vec Rotate8(Vec x) { return V::Rotate8In32(x); }
    static Vec Rotate16(Vec x) { return V::Rotate16In32(x); }
    // The highest of the unit's writable samples, in each of them.
    TORVANE_KERNEL_INLINE Vec Highest(Vec x) const {
        if (sizeof(Sample) != 1 || !wholePixels) {
            return x;
        }
        x = V::And(x, writable);
        x = V::MaxU8(x, Rotate8(x));
        return V::MaxU8(x, Rotate16(x));
    }
    // Set where the mask is set in every writable sample of the unit.
    TORVANE_KERNEL_INLINE Vec Every(Vec mask) const {
        if (sizeof(Sample) != 1 || !wholePixels) {
            return mask;
        }
        mask = V::Or(mask, V::AndNot(writable, AllOnes<V, Sample>()));
        mask = V::MinU8(mask, Rotate8(mask));
        return V::MinU8(mask, Rotate16(mask));
    }
};

// The sources of one tested row, held apart from `rows`, which the stores to `out` might
// otherwise overwrite.
template <class Sample> struct RepairRows {
    const Sample *farAbove, *nearAbove, *centre, *nearBelow, *farBelow;
    const Sample *previousFarAbove, *previousAbove, *previousCentre, *previousBelow,
        *previousFarBelow;
    const Sample *nextFarAbove, *nextAbove, *nextCentre, *nextBelow, *nextFarBelow;
    const Sample *twoBeforeCentre, *twoAfterCentre; // each null where not given
    const Sample *thirdAbove, *thirdBelow;          // the far rows where not given
};

template <class V, class Sample> struct RepairHeights {
    typename V::Vec up, down; // 0 where the unit does not stand out on that side
    // Set where the unit holds picture on that side (HoldsPicture() in repair_plain.cpp): it
    // does not fire there. Only with kPictures; zero otherwise.
    typename V::Vec pictureUp, pictureDown;
};

// The units' heights from index i, as Height() in repair_plain.cpp: how far each sample stands
// out of its near neighbours' envelope, 0 where it tops a ridge or lies between two streaks
// (at most twice the shoulder), beside a streak or between two dropouts; the unit's highest;
// 0 where the unit sits on an edge (its near neighbours' largest difference at least
// edgeStep, and the height at most kEdgeFactor times it).
template <class V, class Sample, bool kPictures = false>
TORVANE_KERNEL_INLINE RepairHeights<V, Sample> HeightsAt(const RepairRows<Sample> &rows, int i,
                                                         typename V::Vec edgeStep,
                                                         const UnitJoin<V, Sample> &join) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
    const Vec c = V::Load(rows.centre + i);
    const Vec farA = V::Load(rows.farAbove + i), farB = V::Load(rows.farBelow + i);
    Vec up = L::Subs(c, L::Max(a, b));
    Vec down = L::Subs(L::Min(a, b), c);
    const Vec shoulder = L::Max(L::Min(L::Subs(a, farA), L::Subs(b, farB)),
                                L::Min(L::Subs(farA, a), L::Subs(farB, b)));
    // Beside a streak: a near neighbour out of the row beyond it and of the sample the other
    // way by kBesideFactor times the height or more (the height at most what is left of that
    // after kBesideFactor - 1 heights, saturating).
    Vec besideUp = L::Max(L::Min(L::Subs(farA, a), L::Subs(c, a)),
                          L::Min(L::Subs(farB, b), L::Subs(c, b)));
    Vec besideDown = L::Max(L::Min(L::Subs(a, farA), L::Subs(a, c)),
                            L::Min(L::Subs(b, farB), L::Subs(b, c)));
    for (int n = 1; n < kBesideFactor; ++n) {
        besideUp = L::Subs(besideUp, up);
        besideDown = L::Subs(besideDown, down);
    }
    Vec keepUp = V::Or(AtMostTimes<2, V, Sample>(up, shoulder), AtMost<V, Sample>(up, besideUp));
    Vec keepDown =
        V::Or(AtMostTimes<2, V, Sample>(down, shoulder), AtMost<V, Sample>(down, besideDown));
    // With kPictures, where the unit holds picture (HoldsPicture): a sample between two
    // dropouts two rows high (its near and far rows all at one level, the rows three away
    // above (below) it by half its height or more), or on whole pixels such a sample or one
    // kept above that stands out as far as the unit or farther.
    Vec dropoutsUp = V::Zero(), dropoutsDown = V::Zero(), keptUp = V::Zero(), keptDown = V::Zero();
    if (kPictures) {
        const Vec level =
            L::IsZero(V::Or(V::Or(V::Xor(a, farA), V::Xor(b, farB)), V::Xor(a, b)));
        if (!V::AllZero(level)) {
            const Vec thirdA = V::Load(rows.thirdAbove + i), thirdB = V::Load(rows.thirdBelow + i);
            const Vec outUp = V::AndNot(L::IsZero(up), level);
            const Vec outDown = V::AndNot(L::IsZero(down), level);
            dropoutsUp = V::And(outUp, AtMostTimes<2, V, Sample>(
                                           up, L::Subs(L::Min(thirdA, thirdB), a)));
            dropoutsDown = V::And(outDown, AtMostTimes<2, V, Sample>(
                                               down, L::Subs(a, L::Max(thirdA, thirdB))));
        }
        if (sizeof(Sample) == 1 && join.wholePixels) {
            keptUp = join.Highest(V::And(V::Or(keepUp, dropoutsUp), up));
            keptDown = join.Highest(V::And(V::Or(keepDown, dropoutsDown), down));
        }
    }
    up = join.Highest(V::AndNot(keepUp, up));
    down = join.Highest(V::AndNot(keepDown, down));
    const Vec edge = join.Highest(AbsDiff<V, Sample>(a, b));
    const Vec wideEdge = AtLeast<V, Sample>(edge, edgeStep);
    const Vec edgeUp = V::And(wideEdge, AtMostTimes<kEdgeFactor, V, Sample>(up, edge));
    const Vec edgeDown = V::And(wideEdge, AtMostTimes<kEdgeFactor, V, Sample>(down, edge));
    up = V::AndNot(edgeUp, up);
    down = V::AndNot(edgeDown, down);
    if (kPictures && sizeof(Sample) == 1 && join.wholePixels) {
        return {up, down, AtMost<V, Sample>(up, keptUp), AtMost<V, Sample>(down, keptDown)};
    }
    return {up, down, dropoutsUp, dropoutsDown};
}

// Bit patterns of the mark buffers: one side's marks in one half of each lane, so that
// both sides' runs go through the same ANDs and ORs.
template <class Sample> constexpr Sample kUpBits = Sample(sizeof(Sample) == 1 ? 0x0F : 0x00FF);
template <class Sample> constexpr Sample kDownBits = Sample(sizeof(Sample) == 1 ? 0xF0 : 0xFF00);

// Samples of the row one pass of the run tests takes, and the zeros kept before and after
// them in its buffers (at least the farthest run reach, (kMaxRunLength - 1) * 4, plus a
// vector).
constexpr int kRunChunk = 2048;
constexpr int kRunSlack = 96;
static_assert(kRunSlack >= (kMaxRunLength - 1) * 4 + 32, "slack below the farthest reach");
static_assert(kTemporalRun <= kMaxRunLength, "the temporal run within the slack");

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

// What one kernel call holds fixed: the rule as vectors.
template <class V, class Sample> struct RepairVectors {
    using Vec = typename V::Vec;
    UnitJoin<V, Sample> join;
    Vec minHeight, impulseHeight, lowestHeight, edgeStep;
    Vec temporalHeight, temporalSecond, temporalAgree;
    Vec temporalLowest; // the lower of minHeight and temporalHeight
    Vec clearAgree;     // temporalAgree / kClearFactor
    Vec maxValue;
    Vec twoRowHeight; // twice minHeight, at most the lanes' largest value
    Vec upBits, downBits;
};

// The largest difference between `row` and the frames before and after at the samples from
// at, one pixel to either side and at them (row = previous: between those two), as
// DisagreementAround() in repair_plain.cpp.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec DisagreementAround(const Sample *row, const Sample *previous,
                                                         const Sample *next, int at, int step) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    Vec most = V::Zero();
    for (int k = -1; k <= 1; ++k) {
        const int q = at + k * step;
        const Vec v = V::Load(row + q);
        most = L::Max(most, L::Max(AbsDiff<V, Sample>(v, V::Load(previous + q)),
                                   AbsDiff<V, Sample>(v, V::Load(next + q))));
    }
    return most;
}

// Where the frames before and after agree with `row` at the samples from at, one pixel to
// either side and at them (row = previous: where those two agree with each other).
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec AgreeAround(const Sample *row, const Sample *previous,
                                                  const Sample *next, int at, int step,
                                                  typename V::Vec agree) {
    return AtMost<V, Sample>(DisagreementAround<V, Sample>(row, previous, next, at, step), agree);
}

// The temporal repair's marks of the units from index at, as TemporalMark() in
// repair_plain.cpp: all lanes of a marked unit set. Where nothing stands temporalHeight out
// of the frames before and after, nothing is marked without further tests.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec TemporalMarks(const RepairRows<Sample> &rows, int at,
                                                    int step, const RepairVectors<V, Sample> &k) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec p = V::Load(rows.previousCentre + at), n = V::Load(rows.nextCentre + at);
    const Vec c = V::Load(rows.centre + at);
    const Vec hUp = L::Subs(c, L::Max(p, n));
    const Vec hDown = L::Subs(L::Min(p, n), c);
    if (V::AllZero(AtLeast<V, Sample>(L::Max(hUp, hDown), k.temporalHeight))) {
        return V::Zero();
    }
    // Where the frames around disagree with each other (a moving picture, noise), or with the
    // rows around, nothing is marked.
    const Vec agree = AgreeAround<V, Sample>(rows.previousCentre, rows.previousCentre,
                                             rows.nextCentre, at, step, k.temporalAgree);
    if (V::AllZero(agree)) {
        return V::Zero();
    }
    const Vec stillAbove = AgreeAround<V, Sample>(rows.nearAbove, rows.previousAbove,
                                                  rows.nextAbove, at, step, k.temporalAgree);
    const Vec stillBelow = AgreeAround<V, Sample>(rows.nearBelow, rows.previousBelow,
                                                  rows.nextBelow, at, step, k.temporalAgree);
    if (V::AllZero(V::And(agree, V::Or(stillAbove, stillBelow)))) {
        return V::Zero();
    }
    const Vec farStillAbove = AgreeAround<V, Sample>(
        rows.farAbove, rows.previousFarAbove, rows.nextFarAbove, at, step, k.temporalAgree);
    const Vec farStillBelow = AgreeAround<V, Sample>(
        rows.farBelow, rows.previousFarBelow, rows.nextFarBelow, at, step, k.temporalAgree);
    const Vec either = V::Or(stillAbove, stillBelow);
    const Vec a = V::Load(rows.nearAbove + at), b = V::Load(rows.nearBelow + at);
    const Vec pa = V::Load(rows.previousAbove + at), na = V::Load(rows.nextAbove + at);
    const Vec pb = V::Load(rows.previousBelow + at), nb = V::Load(rows.nextBelow + at);
    // The value the frames around give fits the current frame's rows around the two rows that
    // stand out (FitsAround): it leaves their envelope on the other side by no more than the
    // sample stands out of it.
    const Vec fa = V::Load(rows.farAbove + at), fb = V::Load(rows.farBelow + at);
    const Vec loA = L::Min(fa, b), hiA = L::Max(fa, b); // around the sample and the row above
    const Vec loB = L::Min(a, fb), hiB = L::Max(a, fb); // around the sample and the row below
    const Vec up = L::Max(p, n), down = L::Min(p, n);
    const struct {
        Vec height, aboveOut, belowOut, fitsA, fitsB;
    } sides[] = {{hUp, L::Subs(a, L::Max(pa, na)), L::Subs(b, L::Max(pb, nb)),
                  AtMost<V, Sample>(L::Subs(loA, up), L::Subs(c, hiA)),
                  AtMost<V, Sample>(L::Subs(loB, up), L::Subs(c, hiB))},
                 {hDown, L::Subs(L::Min(pa, na), a), L::Subs(L::Min(pb, nb), b),
                  AtMost<V, Sample>(L::Subs(down, hiA), L::Subs(loA, c)),
                  AtMost<V, Sample>(L::Subs(down, hiB), L::Subs(loB, c))}};
    Vec marks = V::Zero();
    for (const auto &side : sides) {
        const Vec out = AtLeast<V, Sample>(side.height, k.temporalSecond);
        const Vec alsoAbove = V::And(
            V::And(AtLeast<V, Sample>(side.aboveOut, k.temporalSecond), farStillAbove), side.fitsA);
        const Vec alsoBelow = V::And(
            V::And(AtLeast<V, Sample>(side.belowOut, k.temporalSecond), farStillBelow), side.fitsB);
        const Vec confined = V::Or(V::And(alsoAbove, stillBelow), V::And(alsoBelow, stillAbove));
        const Vec applies = V::And(agree, V::Select(out, confined, either));
        marks = V::Or(marks, V::And(k.join.Every(applies),
                                    AtLeast<V, Sample>(k.join.Highest(side.height),
                                                       k.temporalHeight)));
    }
    // A unit that recurs two frames before or after (every sample within temporalAgree of that
    // frame's) is the picture alternating, not damage of one frame.
    if (V::AllZero(marks)) {
        return marks;
    }
    for (const Sample *other : {rows.twoBeforeCentre, rows.twoAfterCentre}) {
        if (other != nullptr) {
            const Vec recurs = k.join.Every(
                AtMost<V, Sample>(AbsDiff<V, Sample>(c, V::Load(other + at)), k.temporalAgree));
            marks = V::AndNot(recurs, marks);
        }
    }
    return marks;
}

// Where a disagreement d is still (a kClearFactor-th of temporalAgree or less) and out is
// above kClearFactor times it.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec ClearOf(typename V::Vec d, typename V::Vec out,
                                              const RepairVectors<V, Sample> &k) {
    return V::AndNot(AtMostTimes<kClearFactor, V, Sample>(out, d),
                     AtMost<V, Sample>(d, k.clearAgree));
}

// Where a unit recurs in `other` (null: nowhere), as ClearRecursIn() in repair_plain.cpp: each
// of its samples that stands out (`stands`) differs from it by less than half its height
// (`lower`: the height less 1).
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec ClearRecurs(typename V::Vec c, typename V::Vec lower,
                                                  typename V::Vec stands, const Sample *other,
                                                  int at, const UnitJoin<V, Sample> &join) {
    using L = Lanes<V, Sample>;
    if (other == nullptr) {
        return V::Zero();
    }
    const typename V::Vec d = AbsDiff<V, Sample>(c, V::Load(other + at));
    const typename V::Vec close = AtMost<V, Sample>(d, L::Subs(lower, d));
    return join.Every(V::Or(V::AndNot(stands, AllOnes<V, Sample>()), close));
}

// The samples from index at that might be clearly out of the frames around (ClearMark): they
// stand minHeight or more out of them, and at their own column the frames around agree with
// each other and with the rows two above and two below, and with the row above or the row
// below, within a kClearFactor-th of temporalAgree. Needed at every sample that ClearMark
// takes, and cheap: most samples of a moving or noisy picture fail it.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec ClearCandidates(const RepairRows<Sample> &rows, int at,
                                                      const RepairVectors<V, Sample> &k) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec p = V::Load(rows.previousCentre + at), n = V::Load(rows.nextCentre + at);
    const Vec c = V::Load(rows.centre + at);
    const Vec height = L::Max(L::Subs(c, L::Max(p, n)), L::Subs(L::Min(p, n), c));
    Vec candidates = V::And(AtLeast<V, Sample>(height, k.minHeight),
                            AtMost<V, Sample>(AbsDiff<V, Sample>(p, n), k.clearAgree));
    if (V::AllZero(candidates)) {
        return candidates;
    }
    // A row's disagreement with the frames around at the column.
    const auto off = [at](const Sample *row, const Sample *previous, const Sample *next) {
        const Vec v = V::Load(row + at);
        return L::Max(AbsDiff<V, Sample>(v, V::Load(previous + at)),
                      AbsDiff<V, Sample>(v, V::Load(next + at)));
    };
    const Vec far = L::Max(off(rows.farAbove, rows.previousFarAbove, rows.nextFarAbove),
                           off(rows.farBelow, rows.previousFarBelow, rows.nextFarBelow));
    const Vec near = L::Min(off(rows.nearAbove, rows.previousAbove, rows.nextAbove),
                            off(rows.nearBelow, rows.previousBelow, rows.nextBelow));
    return V::And(candidates, AtMost<V, Sample>(L::Max(far, near), k.clearAgree));
}

// The marks of the units from index at that the frames around clearly repair, as ClearMark()
// in repair_plain.cpp: all lanes of a marked unit set.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec ClearMarks(const RepairRows<Sample> &rows, int at, int step,
                                                 const RepairVectors<V, Sample> &k) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec p = V::Load(rows.previousCentre + at), n = V::Load(rows.nextCentre + at);
    const Vec c = V::Load(rows.centre + at);
    const Vec up = L::Max(p, n), down = L::Min(p, n);
    const Vec hUp = L::Subs(c, up), hDown = L::Subs(down, c);
    const Vec standUp = AtLeast<V, Sample>(hUp, k.minHeight);
    const Vec standDown = AtLeast<V, Sample>(hDown, k.minHeight);
    const Vec stands = V::Or(standUp, standDown);
    const Vec anyStands = k.join.Highest(stands);
    if (V::AllZero(anyStands)) {
        return V::Zero();
    }
    if (V::AllZero(ClearCandidates<V, Sample>(rows, at, k))) {
        return V::Zero();
    }
    // The disagreements every test takes: where they are not still, nothing is clear.
    const Vec beyond = L::Max(
        DisagreementAround<V, Sample>(rows.previousCentre, rows.previousCentre, rows.nextCentre,
                                      at, step),
        L::Max(DisagreementAround<V, Sample>(rows.farAbove, rows.previousFarAbove,
                                             rows.nextFarAbove, at, step),
               DisagreementAround<V, Sample>(rows.farBelow, rows.previousFarBelow,
                                             rows.nextFarBelow, at, step)));
    if (V::AllZero(V::And(stands, AtMost<V, Sample>(beyond, k.clearAgree)))) {
        return V::Zero();
    }
    const Vec nearAbove = DisagreementAround<V, Sample>(rows.nearAbove, rows.previousAbove,
                                                        rows.nextAbove, at, step);
    const Vec nearBelow = DisagreementAround<V, Sample>(rows.nearBelow, rows.previousBelow,
                                                        rows.nextBelow, at, step);
    const Vec both = L::Max(beyond, L::Max(nearAbove, nearBelow));
    const Vec withAbove = L::Max(beyond, nearBelow), withBelow = L::Max(beyond, nearAbove);
    const Vec a = V::Load(rows.nearAbove + at), b = V::Load(rows.nearBelow + at);
    const Vec fa = V::Load(rows.farAbove + at), fb = V::Load(rows.farBelow + at);
    const Vec pa = V::Load(rows.previousAbove + at), na = V::Load(rows.nextAbove + at);
    const Vec pb = V::Load(rows.previousBelow + at), nb = V::Load(rows.nextBelow + at);
    const Vec lo = L::Min(a, b), hi = L::Max(a, b);
    const Vec loA = L::Min(fa, b), hiA = L::Max(fa, b); // around the sample and the row above
    const Vec loB = L::Min(a, fb), hiB = L::Max(a, fb); // around the sample and the row below
    // FitsAround per side: the value of the frames around leaves the envelope on the other
    // side by no more than the sample stands out of it.
    // The frames around at the end of the range on the sample's other side (clipped) show no
    // picture.
    const struct {
        Vec height, stand, clipped, aboveOut, belowOut, fits, fitsA, fitsB;
    } sides[] = {{hUp, standUp, L::IsZero(down), L::Subs(a, L::Max(pa, na)),
                  L::Subs(b, L::Max(pb, nb)),
                  AtMost<V, Sample>(L::Subs(lo, up), L::Subs(c, hi)),
                  AtMost<V, Sample>(L::Subs(loA, up), L::Subs(c, hiA)),
                  AtMost<V, Sample>(L::Subs(loB, up), L::Subs(c, hiB))},
                 {hDown, standDown, AtLeast<V, Sample>(up, k.maxValue), L::Subs(L::Min(pa, na), a),
                  L::Subs(L::Min(pb, nb), b),
                  AtMost<V, Sample>(L::Subs(down, hi), L::Subs(lo, c)),
                  AtMost<V, Sample>(L::Subs(down, hiA), L::Subs(loA, c)),
                  AtMost<V, Sample>(L::Subs(down, hiB), L::Subs(loB, c))}};
    // On an edge, the frames around show the sample's value one row up or down: the edge
    // moved there.
    const Vec offEdge = V::AndNot(AtLeast<V, Sample>(AbsDiff<V, Sample>(a, b), k.edgeStep),
                                  AllOnes<V, Sample>());
    const Vec offAbove = L::Max(AbsDiff<V, Sample>(c, pa), AbsDiff<V, Sample>(c, na));
    const Vec offBelow = L::Max(AbsDiff<V, Sample>(c, pb), AbsDiff<V, Sample>(c, nb));
    Vec unclear = V::Zero();
    for (const auto &side : sides) {
        const Vec still =
            V::Or(offEdge, V::And(AtMostTimes<kClearFactor, V, Sample>(side.height, offAbove),
                                  AtMostTimes<kClearFactor, V, Sample>(side.height, offBelow)));
        const Vec one = V::And(ClearOf<V, Sample>(both, side.height, k), side.fits);
        const Vec pairAbove = L::Min(side.height, side.aboveOut);
        const Vec pairBelow = L::Min(side.height, side.belowOut);
        const Vec twoAbove =
            V::And(V::And(AtLeast<V, Sample>(pairAbove, k.twoRowHeight), side.fitsA),
                   ClearOf<V, Sample>(withAbove, pairAbove, k));
        const Vec twoBelow =
            V::And(V::And(AtLeast<V, Sample>(pairBelow, k.twoRowHeight), side.fitsB),
                   ClearOf<V, Sample>(withBelow, pairBelow, k));
        const Vec clear =
            V::AndNot(side.clipped, V::And(still, V::Or(one, V::Or(twoAbove, twoBelow))));
        unclear = V::Or(unclear, V::AndNot(clear, side.stand));
    }
    Vec marks = V::And(anyStands, k.join.Every(V::AndNot(unclear, AllOnes<V, Sample>())));
    // A unit whose standing samples each differ from the frame two before (or after) by less
    // than half their height recurs there: the picture alternating.
    if (V::AllZero(marks)) {
        return marks;
    }
    const Vec lower = L::Subs(L::Max(hUp, hDown), L::Set1(1)); // the height less 1
    marks = V::AndNot(ClearRecurs<V, Sample>(c, lower, stands, rows.twoBeforeCentre, at, k.join),
                      marks);
    return V::AndNot(ClearRecurs<V, Sample>(c, lower, stands, rows.twoAfterCentre, at, k.join),
                     marks);
}

// The marks and impulse tests of the units from index at of a row of count, in the bit
// patterns; returns them ORed (all zero where nothing is marked). The calm rows' spread is only
// gathered where some unit is high enough to be an impulse; where the columns kCalmReach
// steps to the left or right of a sample leave the row (a vector at either end of it), such
// samples take the plain reference's test.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec StoreMarks(const RowSources<Sample> &sources, const RepairRule &rule,
                                      const RepairRows<Sample> &rows, int at, int count,
                                      const RepairVectors<V, Sample> &k, Sample *marks,
                                      Sample *impulses) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    const int step = rule.step;
    {
        const Vec a = V::Load(rows.nearAbove + at), b = V::Load(rows.nearBelow + at);
        const Vec c = V::Load(rows.centre + at);
        const Vec raw = L::Max(L::Subs(c, L::Max(a, b)), L::Subs(L::Min(a, b), c));
        if (V::AllZero(AtLeast<V, Sample>(raw, k.lowestHeight))) {
            V::Store(marks, V::Zero());
            V::Store(impulses, V::Zero());
            return V::Zero();
        }
    }
    const RepairHeights<V, Sample> h = HeightsAt<V, Sample>(rows, at, k.edgeStep, k.join);
    const Vec marked = V::Or(V::And(AtLeast<V, Sample>(h.up, k.minHeight), k.upBits),
                             V::And(AtLeast<V, Sample>(h.down, k.minHeight), k.downBits));
    V::Store(marks, marked);
    const Vec strongUp = AtLeast<V, Sample>(h.up, k.impulseHeight);
    const Vec strongDown = AtLeast<V, Sample>(h.down, k.impulseHeight);
    if (V::AllZero(V::Or(strongUp, strongDown))) {
        V::Store(impulses, V::Zero());
        return marked;
    }
    if (at < kCalmReach * step || at + kLanes + kCalmReach * step > count) {
        // Only the strong units can be impulses.
        alignas(32) Sample strong[kLanes];
        V::Store(strong, V::Or(strongUp, strongDown));
        for (int q = 0; q < kLanes; ++q) {
            impulses[q] =
                strong[q] != 0 ? ScalarBits<Sample>(RepairBits(sources, rule, at + q, count), 4) : 0;
        }
        return V::Or(marked, V::Load(impulses));
    }
    // The largest range of the two rows above and the two below, each over the columns
    // kCalmReach steps to either side; calm where kCalmFactor times it is below the height.
    // The near rows first: where they are not calm around any strong unit (texture, noise),
    // the rows beyond cannot make them so.
    const Sample *const calmRows[] = {rows.nearAbove, rows.nearBelow, rows.farAbove, rows.farBelow};
    Vec spread = V::Zero(), impulseUp = strongUp, impulseDown = strongDown;
    for (const Sample *row : calmRows) {
        Vec highest = V::Load(row + at), lowest = highest;
        for (int q = -kCalmReach; q <= kCalmReach; ++q) {
            const Vec v = V::Load(row + at + q * step);
            highest = L::Max(highest, v);
            lowest = L::Min(lowest, v);
        }
        spread = L::Max(spread, k.join.Highest(L::Sub(highest, lowest)));
        impulseUp = V::AndNot(AtMostTimes<kCalmFactor, V, Sample>(h.up, spread), strongUp);
        impulseDown = V::AndNot(AtMostTimes<kCalmFactor, V, Sample>(h.down, spread), strongDown);
        if (V::AllZero(V::Or(impulseUp, impulseDown))) {
            break;
        }
    }
    const Vec impulse = V::Or(V::And(impulseUp, k.upBits), V::And(impulseDown, k.downBits));
    V::Store(impulses, impulse);
    return V::Or(marked, impulse);
}

// The temporal marks of the units from index at, returned too: vectors whose samples reach a
// column outside the row take the plain reference's test.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec StoreTemporalMarks(const RowSources<Sample> &sources,
                                              const RepairRule &rule,
                                              const RepairRows<Sample> &rows, int at, int count,
                                              const RepairVectors<V, Sample> &k, Sample *marks) {
    using L = Lanes<V, Sample>;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    if (at < rule.step || at + kLanes + rule.step > count) {
        const typename V::Vec p = V::Load(rows.previousCentre + at);
        const typename V::Vec n = V::Load(rows.nextCentre + at);
        const typename V::Vec c = V::Load(rows.centre + at);
        const typename V::Vec height = L::Max(L::Subs(c, L::Max(p, n)), L::Subs(L::Min(p, n), c));
        const typename V::Vec high = AtLeast<V, Sample>(k.join.Highest(height), k.temporalHeight);
        if (V::AllZero(high)) {
            V::Store(marks, V::Zero());
            return V::Zero();
        }
        // Only units with a sample that high can be marked.
        V::Store(marks, high);
        for (int q = 0; q < kLanes; ++q) {
            marks[q] = marks[q] != 0 && TemporalMarkAt(sources, rule, at + q, count)
                           ? Sample(~Sample(0))
                           : 0;
        }
        return V::Load(marks);
    }
    const typename V::Vec m = TemporalMarks<V, Sample>(rows, at, rule.step, k);
    V::Store(marks, m);
    return m;
}

// The marks of the units from index at that the frames around clearly repair, returned too:
// vectors whose samples reach a column outside the row take the plain reference's test.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec StoreClearMarks(const RowSources<Sample> &sources,
                                                      const RepairRule &rule,
                                                      const RepairRows<Sample> &rows, int at,
                                                      int count,
                                                      const RepairVectors<V, Sample> &k,
                                                      Sample *marks) {
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    if (at < rule.step || at + kLanes + rule.step > count) {
        // Only units with a candidate sample can be marked.
        V::Store(marks, k.join.Highest(ClearCandidates<V, Sample>(rows, at, k)));
        for (int q = 0; q < kLanes; ++q) {
            marks[q] = marks[q] != 0 && ClearMarkAt(sources, rule, at + q, count)
                           ? Sample(~Sample(0))
                           : 0;
        }
        return V::Load(marks);
    }
    const typename V::Vec m = ClearMarks<V, Sample>(rows, at, rule.step, k);
    V::Store(marks, m);
    return m;
}

// The mask of the samples of the vector at `at` that stand out of their near neighbours'
// envelope by `lowest` or more, or with the frames around out of theirs by the lower of
// minHeight and temporalHeight or more: where none does, nothing there can fire.
template <class V, class Sample>
TORVANE_KERNEL_INLINE typename V::Vec StandsOut(const RepairRows<Sample> &rows, int at,
                                                const RepairVectors<V, Sample> &k, bool temporal,
                                                typename V::Vec c) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec a = V::Load(rows.nearAbove + at);
    Vec raw = V::Zero();
    // A sample equal to the one above it stands out of nothing.
    if (!V::AllZero(V::Xor(a, c))) {
        const Vec b = V::Load(rows.nearBelow + at);
        raw = AtLeast<V, Sample>(L::Max(L::Subs(c, L::Max(a, b)), L::Subs(L::Min(a, b), c)),
                                 k.lowestHeight);
    }
    // Nor does one equal to the frame before's, out of the frames around.
    const Vec p = temporal ? V::Load(rows.previousCentre + at) : c;
    if (!V::AllZero(V::Xor(p, c))) {
        const Vec n = V::Load(rows.nextCentre + at);
        raw = V::Or(raw, AtLeast<V, Sample>(L::Max(L::Subs(c, L::Max(p, n)),
                                                   L::Subs(L::Min(p, n), c)),
                                            k.temporalLowest));
    }
    return raw;
}

// Whether any sample of the chunk's units lo to hi - 1 stands out (StandsOut), copying the
// samples first to last - 1 (at least a vector, within lo to hi) into out as it goes: where
// none does, the chunk is done.
template <class V, class Sample>
TORVANE_KERNEL_INLINE bool ScanChunk(const RepairRows<Sample> &rows, int lo, int hi, int first,
                                     int last, const RepairVectors<V, Sample> &k, bool temporal,
                                     Sample *out) {
    using Vec = typename V::Vec;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    Vec any = V::Zero();
    for (int q = first;; q += kLanes) {
        const int at = q + kLanes <= last ? q : last - kLanes;
        const Vec c = V::Load(rows.centre + at);
        any = V::Or(any, StandsOut<V, Sample>(rows, at, k, temporal, c));
        V::Store(out + at, c);
        if (at != q || q + kLanes == last) {
            break;
        }
    }
    // The units before and after the chunk that its runs reach.
    for (int q = lo; q < first; q += kLanes) {
        const int at = q + kLanes <= hi ? q : hi - kLanes;
        any = V::Or(any, StandsOut<V, Sample>(rows, at, k, temporal, V::Load(rows.centre + at)));
    }
    for (int q = last; q < hi; q += kLanes) {
        const int at = q + kLanes <= hi ? q : hi - kLanes;
        any = V::Or(any, StandsOut<V, Sample>(rows, at, k, temporal, V::Load(rows.centre + at)));
    }
    return !V::AllZero(any);
}

template <class Sample> Sample ClampSample(Sample c, Sample x, Sample y) {
    const Sample lo = x < y ? x : y, hi = x < y ? y : x;
    return c < lo ? lo : c > hi ? hi : c;
}

// The source rows of one tested row, held apart from `sources` (see RepairRows).
template <class Sample>
TORVANE_KERNEL_INLINE RepairRows<Sample> HoldRows(const RowSources<Sample> &sources) {
    return {sources.farAbove,         sources.nearAbove,      sources.centre,
            sources.nearBelow,        sources.farBelow,       sources.previousFarAbove,
            sources.previousAbove,    sources.previousCentre, sources.previousBelow,
            sources.previousFarBelow, sources.nextFarAbove,   sources.nextAbove,
            sources.nextCentre,       sources.nextBelow,      sources.nextFarBelow,
            sources.twoBeforeCentre,  sources.twoAfterCentre,
            sources.thirdAbove != nullptr ? sources.thirdAbove : sources.farAbove,
            sources.thirdBelow != nullptr ? sources.thirdBelow : sources.farBelow};
}

template <class V, class Sample>
TORVANE_KERNEL_INLINE RepairVectors<V, Sample> MakeRepairVectors(const RepairRule &rule) {
    using L = Lanes<V, Sample>;
    const typename V::Vec writable =
        sizeof(Sample) == 1 ? V::Broadcast4(rule.writable) : AllOnes<V, Sample>();
    const int lowest = rule.minHeight < rule.impulseHeight ? rule.minHeight : rule.impulseHeight;
    return {{rule.wholePixels, writable},
            L::Set1(rule.minHeight),
            L::Set1(rule.impulseHeight),
            L::Set1(uint16_t(lowest)),
            L::Set1(rule.edgeStep),
            L::Set1(rule.temporalHeight),
            L::Set1(rule.temporalSecond),
            L::Set1(rule.temporalAgree),
            L::Set1(rule.minHeight < rule.temporalHeight ? rule.minHeight : rule.temporalHeight),
            L::Set1(uint16_t(rule.temporalAgree / kClearFactor)),
            L::Set1(rule.maxValue),
            L::Set1(uint16_t(2 * rule.minHeight < (sizeof(Sample) == 1 ? 0xFF : 0xFFFF)
                                 ? 2 * rule.minHeight
                                 : (sizeof(Sample) == 1 ? 0xFF : 0xFFFF))),
            L::Set1(kUpBits<Sample>),
            L::Set1(kDownBits<Sample>)};
}

// The two run tests' spans, and how far the buffers reach before and after a chunk: the
// farther of the two runs' reaches.
struct RunReach {
    SupportSpans spans, temporalSpans;
    int lead;
};

inline RunReach MakeRunReach(const RepairRule &rule) {
    const int reach = (rule.runLength - 1) * rule.step;
    const int temporalReach = (kTemporalRun - 1) * rule.step;
    return {MakeSupportSpans(rule.runLength, rule.step), MakeSupportSpans(kTemporalRun, rule.step),
            reach > temporalReach ? reach : temporalReach};
}

// One chunk of a row: samples first to last - 1 are written; the buffers hold the marks of
// units start to start + marked - 1 (a whole number of vectors, 0 outside the row), of which
// lo to hi - 1 lie in the row.
struct RepairChunk {
    int first, last;
    int start, marked;
    int lo, hi;
};

template <int kLanes>
TORVANE_KERNEL_INLINE RepairChunk ChunkFrom(int first, int count, int lead) {
    RepairChunk chunk;
    chunk.first = first;
    chunk.last = first + kRunChunk < count ? first + kRunChunk : count;
    chunk.start = first - lead;
    chunk.marked = (chunk.last - first + 2 * lead + kLanes - 1) / kLanes * kLanes;
    chunk.lo = chunk.start > 0 ? chunk.start : 0;
    chunk.hi = chunk.start + chunk.marked < count ? chunk.start + chunk.marked : count;
    return chunk;
}

// Marks, then run support, from runs[kRunSlack]; beside them, the impulse tests and the
// temporal marks, then their run support, from temporalRuns[kRunSlack], and the marks of the
// units the frames around clearly repair: arrays of kRunsSize, kImpulsesSize, kRunsSize and
// kImpulsesSize samples, each a local of the kernel's own (held together in one structure,
// the byte kernels ran slower).
constexpr int kRunsSize = kRunSlack + kRunChunk + 2 * kRunSlack + kRunSlack;
constexpr int kImpulsesSize = kRunChunk + 2 * kRunSlack;
template <class Sample> struct RepairBuffers {
    Sample *runs, *impulses, *temporalRuns, *clear;
};

// Whether a chunk's buffers hold any spatial, any temporal and any clear mark.
struct ChunkMarks {
    bool spatial, temporal, clear;
};

// Zeros in the slack before and after the chunk's marks, and for its units outside the row.
template <class Sample>
TORVANE_KERNEL_INLINE void ClearBeyondRow(const RepairChunk &chunk,
                                          const RepairBuffers<Sample> &buffers) {
    Sample *const marks = buffers.runs + kRunSlack;
    Sample *const temporalMarks = buffers.temporalRuns + kRunSlack;
    for (int i = 0; i < kRunSlack; ++i) {
        buffers.runs[i] = marks[chunk.marked + i] = 0;
        buffers.temporalRuns[i] = temporalMarks[chunk.marked + i] = 0;
    }
    for (int q = chunk.start; q < chunk.lo; ++q) {
        marks[q - chunk.start] = buffers.impulses[q - chunk.start] =
            temporalMarks[q - chunk.start] = buffers.clear[q - chunk.start] = 0;
    }
    for (int q = chunk.hi; q < chunk.start + chunk.marked; ++q) {
        marks[q - chunk.start] = buffers.impulses[q - chunk.start] =
            temporalMarks[q - chunk.start] = buffers.clear[q - chunk.start] = 0;
    }
}

// The marks of the chunk's units in a row shorter than a vector: one by one, by the plain
// reference's tests.
template <class Sample>
TORVANE_KERNEL_INLINE ChunkMarks MarkUnitsOneByOne(const RowSources<Sample> &sources,
                                                   const RepairRule &rule, int count,
                                                   bool temporal, const RepairChunk &chunk,
                                                   const RepairBuffers<Sample> &buffers) {
    Sample *const marks = buffers.runs + kRunSlack;
    Sample *const temporalMarks = buffers.temporalRuns + kRunSlack;
    ChunkMarks any{false, false, false};
    for (int q = chunk.lo; q < chunk.hi; ++q) {
        const int bits = RepairBits(sources, rule, q, count);
        marks[q - chunk.start] = ScalarBits<Sample>(bits, 1);
        buffers.impulses[q - chunk.start] = ScalarBits<Sample>(bits, 4);
        temporalMarks[q - chunk.start] =
            temporal && TemporalMarkAt(sources, rule, q, count) ? Sample(~Sample(0)) : 0;
        any.spatial = any.spatial || bits != 0;
        buffers.clear[q - chunk.start] =
            temporal && ClearMarkAt(sources, rule, q, count) ? Sample(~Sample(0)) : 0;
        any.temporal = any.temporal || temporalMarks[q - chunk.start] != 0;
        any.clear = any.clear || buffers.clear[q - chunk.start] != 0;
    }
    return any;
}

// The marks of the chunk's units lo to hi - 1 (at least a vector): whole vectors, the last
// one ending at hi (overlapping the one before; it stores the same values again).
template <class V, class Sample>
TORVANE_KERNEL_INLINE ChunkMarks MarkUnitsByVectors(const RowSources<Sample> &sources,
                                                    const RepairRule &rule,
                                                    const RepairRows<Sample> &rows, int count,
                                                    const RepairVectors<V, Sample> &k,
                                                    bool temporal, const RepairChunk &chunk,
                                                    const RepairBuffers<Sample> &buffers) {
    using Vec = typename V::Vec;
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    Sample *const marks = buffers.runs + kRunSlack;
    Sample *const temporalMarks = buffers.temporalRuns + kRunSlack;
    Vec spatialSeen = V::Zero(), temporalSeen = V::Zero(), clearSeen = V::Zero();
    for (int q = chunk.lo;; q += kLanes) {
        const int at = q + kLanes <= chunk.hi ? q : chunk.hi - kLanes;
        const int index = at - chunk.start;
        spatialSeen = V::Or(spatialSeen,
                            StoreMarks<V, Sample>(sources, rule, rows, at, count, k,
                                                  marks + index, buffers.impulses + index));
        if (temporal) {
            temporalSeen = V::Or(temporalSeen, StoreTemporalMarks<V, Sample>(
                                                   sources, rule, rows, at, count, k,
                                                   temporalMarks + index));
            clearSeen = V::Or(clearSeen, StoreClearMarks<V, Sample>(sources, rule, rows, at,
                                                                    count, k,
                                                                    buffers.clear + index));
        } else {
            V::Store(temporalMarks + index, V::Zero());
            V::Store(buffers.clear + index, V::Zero());
        }
        if (at != q || q + kLanes == chunk.hi) {
            break;
        }
    }
    return {!V::AllZero(spatialSeen), !V::AllZero(temporalSeen), !V::AllZero(clearSeen)};
}

// The chunk's marks, impulse tests, temporal and clear marks into the buffers.
template <class V, class Sample>
TORVANE_KERNEL_INLINE ChunkMarks MarkChunk(const RowSources<Sample> &sources,
                                           const RepairRule &rule, const RepairRows<Sample> &rows,
                                           int count, const RepairVectors<V, Sample> &k,
                                           bool temporal, const RepairChunk &chunk,
                                           const RepairBuffers<Sample> &buffers) {
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    ClearBeyondRow(chunk, buffers);
    if (chunk.hi - chunk.lo < kLanes) {
        return MarkUnitsOneByOne(sources, rule, count, temporal, chunk, buffers);
    }
    return MarkUnitsByVectors<V, Sample>(sources, rule, rows, count, k, temporal, chunk, buffers);
}

// Where the run tests fired, from the buffers after RunSupport: the samples of the chunk
// from first, at index lead of the buffers.
template <class Sample> struct FiredMarks {
    const Sample *support, *impulse, *temporalSupport, *clear;
    int rest, temporalRest;
};

template <class Sample>
TORVANE_KERNEL_INLINE FiredMarks<Sample> FiredFrom(const RepairBuffers<Sample> &buffers,
                                                   const RunReach &reach) {
    return {buffers.runs + kRunSlack + reach.lead, buffers.impulses + reach.lead,
            buffers.temporalRuns + kRunSlack + reach.lead, buffers.clear + reach.lead,
            reach.spans.rest, reach.temporalSpans.rest};
}

// One vector's samples from index i (at = i - first in the buffers): the frames around where
// they clearly repair, then the spatial rule, then the temporal repair where it left the unit.
// Where the spatial rule fires, the units that hold picture (RepairHeights) are taken back
// out: rare enough to test only there.
template <class V, class Sample>
TORVANE_KERNEL_INLINE void RepairVectorAt(const RepairRows<Sample> &rows,
                                          const FiredMarks<Sample> &fired, int i, int at,
                                          bool anyTemporal, bool anyClear,
                                          const RepairVectors<V, Sample> &k, Sample *out) {
    using L = Lanes<V, Sample>;
    using Vec = typename V::Vec;
    const Vec writable = k.join.writable;
    Vec spatialFired = V::And(V::Or(V::Or(V::Load(fired.support + at), V::Load(fired.impulse + at)),
                                    V::Load(fired.support + at - fired.rest)),
                              writable);
    if (!V::AllZero(spatialFired)) {
        const RepairHeights<V, Sample> h =
            HeightsAt<V, Sample, true>(rows, i, k.edgeStep, k.join);
        spatialFired = V::AndNot(
            V::Or(V::And(h.pictureUp, k.upBits), V::And(h.pictureDown, k.downBits)), spatialFired);
    }
    Vec temporalFired =
        anyTemporal ? V::And(V::Or(V::Load(fired.temporalSupport + at),
                                   V::Load(fired.temporalSupport + at - fired.temporalRest)),
                             writable)
                    : V::Zero();
    const Vec clearFired = anyClear ? V::And(V::Load(fired.clear + at), writable) : V::Zero();
    temporalFired = V::Or(temporalFired, clearFired);
    const Vec centre = V::Load(rows.centre + i);
    if (V::AllZero(V::Or(spatialFired, temporalFired))) {
        V::Store(out + i, centre);
        return;
    }
    Vec value = centre;
    if (anyTemporal || anyClear) {
        const Vec p = V::Load(rows.previousCentre + i), n = V::Load(rows.nextCentre + i);
        const Vec fromNeighbours = L::Max(L::Min(centre, L::Max(p, n)), L::Min(p, n));
        value = V::Select(L::IsZero(temporalFired), centre, fromNeighbours);
    }
    const Vec a = V::Load(rows.nearAbove + i), b = V::Load(rows.nearBelow + i);
    const Vec spatial = L::Max(L::Min(centre, L::Max(a, b)), L::Min(a, b));
    V::Store(out + i,
             V::Select(L::IsZero(V::AndNot(clearFired, spatialFired)), value, spatial));
}

// One sample of the chunk's end after its last whole vector, as RepairVectorAt does it (the
// units that hold picture by the plain reference's test).
template <class Sample>
TORVANE_KERNEL_INLINE Sample RepairedSampleAt(const RowSources<Sample> &sources,
                                              const RepairRows<Sample> &rows,
                                              const RepairRule &rule,
                                              const FiredMarks<Sample> &fired,
                                              bool anyTemporal, bool anyClear, int i, int at,
                                              int count) {
    const bool writableSample = sizeof(Sample) == 2 || rule.writable[i % 4] != 0;
    const bool temporalFired =
        anyTemporal &&
        (fired.temporalSupport[at] | fired.temporalSupport[at - fired.temporalRest]) != 0;
    Sample spatialMarks = Sample(fired.support[at] | fired.support[at - fired.rest] |
                                 fired.impulse[at]);
    if (spatialMarks != 0) {
        spatialMarks =
            Sample(spatialMarks & ~ScalarBits<Sample>(RepairBits(sources, rule, i, count), 16));
    }
    const bool spatialFired = spatialMarks != 0;
    const bool clearFired = anyClear && fired.clear[at] != 0;
    const Sample c = rows.centre[i];
    return !writableSample ? c
           : clearFired    ? ClampSample(c, rows.previousCentre[i], rows.nextCentre[i])
           : spatialFired  ? ClampSample(c, rows.nearAbove[i], rows.nearBelow[i])
           : temporalFired ? ClampSample(c, rows.previousCentre[i], rows.nextCentre[i])
                           : c;
}

// The chunk's samples first to last - 1 into out, from its marks once the run tests are done.
template <class V, class Sample>
TORVANE_KERNEL_INLINE void WriteChunk(const RowSources<Sample> &sources,
                                      const RepairRows<Sample> &rows, const RepairRule &rule,
                                      const RepairChunk &chunk, const FiredMarks<Sample> &fired,
                                      bool anyTemporal, bool anyClear,
                                      const RepairVectors<V, Sample> &k, int count, Sample *out) {
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    int i = chunk.first;
    for (; i + kLanes <= chunk.last; i += kLanes) {
        RepairVectorAt<V, Sample>(rows, fired, i, i - chunk.first, anyTemporal, anyClear, k,
                                  out);
    }
    for (; i < chunk.last; ++i) {
        out[i] = RepairedSampleAt(sources, rows, rule, fired, anyTemporal, anyClear, i,
                                  i - chunk.first, count);
    }
}

// A row in chunks of kRunChunk samples: a chunk where nothing stands out is copied as it is
// scanned; else its units are marked, the run tests done on the marks and the samples written.
template <class V, class Sample>
void RepairRowSimd(const RowSources<Sample> &sources, const RepairRule &rule, int count,
                   Sample *out) {
    constexpr int kLanes = V::kBytes / int(sizeof(Sample));
    const bool temporal = sources.previousCentre != nullptr && sources.nextCentre != nullptr;
    const RepairRows<Sample> rows = HoldRows(sources);
    const RepairVectors<V, Sample> k = MakeRepairVectors<V, Sample>(rule);
    const RunReach reach = MakeRunReach(rule);
    alignas(32) Sample runs[kRunsSize];
    alignas(32) Sample impulses[kImpulsesSize];
    alignas(32) Sample temporalRuns[kRunsSize];
    alignas(32) Sample clear[kImpulsesSize];
    const RepairBuffers<Sample> buffers{runs, impulses, temporalRuns, clear};
    const FiredMarks<Sample> fired = FiredFrom(buffers, reach);
    bool busyRow = false;
    // Held at the function's level: held in the loop's, ASan builds would give the kernel a
    // path to unwind through, and the object a shared exception personality.
    RepairChunk chunk{};
    for (int first = 0; first < count; first += kRunChunk) {
        chunk = ChunkFrom<kLanes>(first, count, reach.lead);
        // A chunk where the one before had something marked is taken to have some too: the
        // scan is for flat and still pictures.
        if (!busyRow && chunk.last - chunk.first >= kLanes &&
            !ScanChunk<V, Sample>(rows, chunk.lo, chunk.hi, chunk.first, chunk.last, k, temporal,
                                  out)) {
            continue;
        }
        const ChunkMarks any = MarkChunk<V, Sample>(sources, rule, rows, count, k, temporal,
                                                    chunk, buffers);
        busyRow = any.spatial || any.temporal || any.clear;
        if (!busyRow) {
            std::memcpy(out + chunk.first, rows.centre + chunk.first,
                        size_t(chunk.last - chunk.first) * sizeof(Sample));
            continue;
        }
        if (any.spatial) {
            RunSupport<V, Sample>(buffers.runs + kRunSlack, chunk.marked, reach.spans, rule.step);
        }
        if (any.temporal) {
            RunSupport<V, Sample>(buffers.temporalRuns + kRunSlack, chunk.marked,
                                  reach.temporalSpans, rule.step);
        }
        // The marks go on as two flags: handed on as one structure, ASan builds would give the
        // kernel a path to unwind through, and the object a shared exception personality.
        WriteChunk<V, Sample>(sources, rows, rule, chunk, fired, any.temporal, any.clear, k, count,
                              out);
    }
}

template <class V> void InitSimdRepairKernels(KernelSet &set) {
    set.byteRepair = RepairRowSimd<V, uint8_t>;
    set.wordRepair = RepairRowSimd<V, uint16_t>;
}

} // namespace
} // namespace torvane::kernels
