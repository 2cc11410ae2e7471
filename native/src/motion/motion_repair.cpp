#include "motion_repair.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace torvane::motion {
namespace {

using kernels::RepairRule;

constexpr int kChunkUnits = 256; // units of a row decided together, on the stack
static_assert(kChunkUnits % kMotionSegment == 0);
constexpr int kCarry = kMotionRun - 1; // units a run of marks reaches beyond its unit
static_assert(kCarry < kMotionSegment);
// The units whose streak bits a chunk needs: its own, to the end of the segment after it,
// and a candidate run's reach to either side.
constexpr int kReach = kCandidateRun - 1;
constexpr int kBitUnits = kReach + kChunkUnits + kMotionSegment + kReach;
constexpr int kChunkSegments = kChunkUnits / kMotionSegment + 2;
constexpr int kShapes = 2; // the streak's other row above the tested row, or below it

int Max(int x, int y) {
    return x > y ? x : y;
}

int Min(int x, int y) {
    return x < y ? x : y;
}

// How far v stands out of [min(x, y), max(x, y)]: above it for side > 0, below for side < 0.
int OutOf(int v, int x, int y, int side) {
    return side > 0 ? v - Max(x, y) : Min(x, y) - v;
}

// How far both rows of a streak must stand out of the current frame's rows around it: two
// thirds of the temporal repair's height (out of the moved pair: all of it).
int MotionHeight(const RepairRule &rule) {
    return rule.temporalHeight * 2 / 3;
}

// A streak two rows high around tested row j: rows top and top + 1.
int TopOf(int j, int shape) {
    return shape == 0 ? j - 1 : j;
}

// The streak bits of a unit: bit 2 * shape for a streak above the rows around, 2 * shape + 1
// below them.
constexpr int Bit(int shape, int side) {
    return 1 << (2 * shape + (side > 0 ? 0 : 1));
}

// A motion vector of the frame after (the frame before at its opposite), in steps and rows.
struct Motion {
    int8_t state = 0; // 0 not searched yet, 1 none, 2 found
    int8_t dx = 0, dy = 0;
};

// Whether two rows' samples 0 to n - 1 differ by `height` or more at one of them.
template <class Sample> bool Apart(const Sample *x, const Sample *y, int n, Sample height) {
    if (std::memcmp(x, y, size_t(n) * sizeof(Sample)) == 0) {
        return false;
    }
    Sample apart = 0;
    for (int k = 0; k < n; ++k) {
        const Sample d = Sample((x[k] > y[k] ? x[k] : y[k]) - (x[k] < y[k] ? x[k] : y[k]));
        apart = apart > d ? apart : d;
    }
    return apart >= height;
}

// What one tested row leaves the next over each of a row's first kCachedChunks chunks:
// whether rows row and row + 1 lie apart (Apart) over the chunk's window, and the searches for
// the streak at rows row and row + 1 (the next row's streak with the row above). Each pair
// of rows is compared, and each streak searched, once.
constexpr int kCachedChunks = 64;
struct PairCache {
    int row = -1;
    uint8_t apart[kCachedChunks];
    Motion motion[kCachedChunks][kChunkSegments];
};

template <class Sample> struct RowStep {
    const SampleFrame &frame;
    const RepairRule &rule;
    int j;
    int count, unitSize, units;
    Sample *out;
    PairCache *pairs;

    const Sample *Row(const unsigned char *base, ptrdiff_t stride, int r) const {
        return reinterpret_cast<const Sample *>(base + ptrdiff_t(r) * stride);
    }
    const Sample *Cur(int r) const { return Row(frame.source, frame.sourceStride, r); }
    const Sample *Prev(int r) const { return Row(frame.previous, frame.previousStride, r); }
    const Sample *Next(int r) const { return Row(frame.next, frame.nextStride, r); }

    bool Writable(int jj) const { return rule.writable[jj % 4] != 0; }
    int First(int u) const { return u * unitSize; }
    int End(int u) const { return Min(u * unitSize + unitSize, count); }
    bool Near(int x, int y) const { return std::abs(x - y) <= rule.temporalAgree; }

    bool Valid(int shape) const {
        const int top = TopOf(j, shape);
        return top >= 1 && top + 2 <= frame.height - 1;
    }

    // Whether the kernels left unit u as it was.
    bool Unchanged(int u) const {
        const Sample *in = Cur(j);
        for (int jj = First(u); jj < End(u); ++jj) {
            if (out[jj] != in[jj]) {
                return false;
            }
        }
        return true;
    }

    // The streak bits of units first to end - 1 (the window of chunk chunkIndex) into
    // bits[0 ..]: at one writable sample of the unit both rows of the streak stand out of the
    // current frame's rows just above and below it, on that side, by two thirds of temporalHeight
    // or more. Sample by sample first, in a loop the compiler can vectorize; false where no unit
    // has any.
    bool StreakBits(int chunkIndex, int first, int end, uint8_t *sampleBits, uint8_t *bits) {
        const Sample height = Sample(MotionHeight(rule));
        const int offset = First(first), n = End(end - 1) - offset;
        const Sample *m2 = Cur(Max(j - 2, 0)) + offset, *m1 = Cur(j - 1) + offset,
                     *c = Cur(j) + offset, *p1 = Cur(j + 1) + offset,
                     *p2 = Cur(Min(j + 2, frame.height - 1)) + offset;
        const auto over = [](Sample x, Sample y) { return Sample(x > y ? x - y : 0); };
        // Every streak bit needs the sample to stand out of the row above or below it: none
        // where neither pair of rows lies that far apart anywhere in the chunk.
        bool aboveApart;
        if (pairs != nullptr && pairs->row == j - 1 && chunkIndex < kCachedChunks) {
            aboveApart = pairs->apart[chunkIndex] != 0;
        } else {
            aboveApart = Apart(m1, c, n, height);
        }
        const bool belowApart = Apart(c, p1, n, height);
        if (pairs != nullptr && chunkIndex < kCachedChunks) {
            pairs->apart[chunkIndex] = belowApart ? 1 : 0;
        }
        if (!aboveApart && !belowApart) {
            return false;
        }
        uint8_t any = 0;
        for (int k = 0; k < n; ++k) {
            const Sample x = c[k], a = m1[k], b = p1[k], far0 = m2[k], far1 = p2[k];
            // Shape 0: rows j - 1 and j between j - 2 and j + 1; shape 1: rows j and j + 1
            // between j - 1 and j + 2.
            const Sample lo0 = a < x ? a : x, hi0 = a < x ? x : a;
            const Sample la0 = far0 < b ? far0 : b, ha0 = far0 < b ? b : far0;
            const Sample lo1 = x < b ? x : b, hi1 = x < b ? b : x;
            const Sample la1 = a < far1 ? a : far1, ha1 = a < far1 ? far1 : a;
            const uint8_t sample =
                uint8_t((over(lo0, ha0) >= height ? 1 : 0) | (over(la0, hi0) >= height ? 2 : 0) |
                        (over(lo1, ha1) >= height ? 4 : 0) | (over(la1, hi1) >= height ? 8 : 0));
            sampleBits[k] = sample;
            any = uint8_t(any | sample);
        }
        if (any == 0) {
            return false;
        }
        const int valid =
            (Valid(0) ? Bit(0, 1) | Bit(0, -1) : 0) | (Valid(1) ? Bit(1, 1) | Bit(1, -1) : 0);
        if (unitSize == 4 && n == 4 * (end - first)) {
            uint8_t mask[4];
            for (int position = 0; position < 4; ++position) {
                mask[position] = rule.writable[position] != 0 ? 0xFF : 0;
            }
            uint32_t writable;
            std::memcpy(&writable, mask, 4);
            for (int u = 0; u < end - first; ++u) {
                uint32_t word;
                std::memcpy(&word, sampleBits + 4 * u, 4);
                word &= writable;
                bits[u] = uint8_t((word | word >> 8 | word >> 16 | word >> 24) & uint32_t(valid));
            }
            return true;
        }
        for (int u = first; u < end; ++u) {
            int unitBits = 0;
            for (int jj = First(u); jj < End(u); ++jj) {
                unitBits |= Writable(jj) ? sampleBits[jj - offset] : 0;
            }
            bits[u - first] = uint8_t(unitBits & valid);
        }
        return true;
    }

    // Whether the moved pair agrees at unit u with each other at the streak's rows and with the
    // current frame at the rows just above and below it.
    bool AgreesAt(int u, int top, int dx, int dy) const {
        const int shift = dx * rule.step;
        for (int jj = First(u); jj < End(u); ++jj) {
            if (!Writable(jj)) {
                continue;
            }
            for (const int r : {top - 1, top + 2}) {
                const int c = Cur(r)[jj];
                if (!Near(c, Prev(r - dy)[jj - shift]) || !Near(c, Next(r + dy)[jj + shift])) {
                    return false;
                }
            }
            for (int r = top; r < top + 2; ++r) {
                if (!Near(Prev(r - dy)[jj - shift], Next(r + dy)[jj + shift])) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether `other` (the frame before or after) shows what the current frame shows at each
    // of the `found` candidate units, over the streak's rows and those just above and below
    // it, at one place within the search's reach: a line of the picture that moved, or tape's
    // damage repeated at the same rows, is no streak of this frame alone.
    bool SeenNearby(const unsigned char *other, ptrdiff_t stride, const int *candidates, int found,
                    int top) const {
        const int above = top - 1, below = top + 2;
        const int first = First(candidates[0]), end = End(candidates[found - 1]);
        for (int dy = -kMotionReachY; dy <= kMotionReachY; ++dy) {
            if (above + dy < 0 || below + dy > frame.height - 1) {
                continue;
            }
            for (int dx = -kMotionReachX; dx <= kMotionReachX; ++dx) {
                const int shift = dx * rule.step;
                if (first + shift < 0 || end - 1 + shift > count - 1) {
                    continue;
                }
                bool all = true;
                for (int k = 0; k < found && all; ++k) {
                    for (int r = above; r <= below && all; ++r) {
                        const Sample *c = Cur(r), *o = Row(other, stride, r + dy) + shift;
                        for (int jj = First(candidates[k]); jj < End(candidates[k]) && all; ++jj) {
                            all = !Writable(jj) || Near(c[jj], o[jj]);
                        }
                    }
                }
                if (all) {
                    return true;
                }
            }
        }
        return false;
    }

    // The block's cost for vector (dx, dy): the moved pair's differences over the streak's
    // rows and the rows just above and below, and on those two the current frame's from each
    // of the pair, over every byte; -1 once above `bound` (when bound >= 0).
    long Cost(int top, int dx, int dy, int first, int end, long bound) const {
        const int shift = dx * rule.step;
        long cost = 0;
        for (int r = top - 1; r <= top + 2; ++r) {
            const Sample *p = Prev(r - dy) + first - shift, *n = Next(r + dy) + first + shift;
            const Sample *c = Cur(r) + first;
            int sum = 0;
            if (r == top - 1 || r == top + 2) {
                for (int k = 0; k < end - first; ++k) {
                    sum += std::abs(int(p[k]) - int(n[k])) + std::abs(int(c[k]) - int(p[k])) +
                           std::abs(int(c[k]) - int(n[k]));
                }
            } else {
                for (int k = 0; k < end - first; ++k) {
                    sum += std::abs(int(p[k]) - int(n[k]));
                }
            }
            cost += sum;
            if (bound >= 0 && cost > bound) {
                return -1;
            }
        }
        return cost;
    }

    // The block search for segment g and the streak at rows top and top + 1: the vector of
    // least cost, the shorter one on a tie and then the first in the search's order (so the
    // same whatever was searched before); none where the segment has no candidate unit
    // (on a run of streak bits) or where the frame before or after shows the same.
    Motion Search(int g, int shape, const uint8_t *runBits, int bitsFirst) const {
        Motion found;
        found.state = 1;
        const int top = TopOf(j, shape);
        const int segmentFirst = g * kMotionSegment;
        const int segmentEnd = Min(segmentFirst + kMotionSegment, units);
        int candidates[kMotionSegment], n = 0;
        const int bits = Bit(shape, 1) | Bit(shape, -1);
        for (int u = segmentFirst; u < segmentEnd; ++u) {
            if ((runBits[u - bitsFirst] & bits) != 0) {
                candidates[n++] = u;
            }
        }
        if (n == 0 || SeenNearby(frame.previous, frame.previousStride, candidates, n, top) ||
            SeenNearby(frame.next, frame.nextStride, candidates, n, top)) {
            return found;
        }
        const int blockFirst = First(Max(0, segmentFirst - kMotionBlockMargin));
        const int blockEnd = End(Min(units, segmentEnd + kMotionBlockMargin) - 1);
        long best = -1;
        int bestLength = 0;
        const auto tryVector = [&](int dx, int dy) {
            const int reach = std::abs(dx * rule.step), ady = std::abs(dy);
            if (top - 1 - ady < 0 || top + 2 + ady > frame.height - 1 || blockFirst - reach < 0 ||
                blockEnd - 1 + reach > count - 1) {
                return;
            }
            const long cost = Cost(top, dx, dy, blockFirst, blockEnd, best);
            const int length = std::abs(dx) + ady;
            if (cost >= 0 && (best < 0 || cost < best || (cost == best && length < bestLength))) {
                best = cost;
                bestLength = length;
                found = {2, int8_t(dx), int8_t(dy)};
            }
        };
        for (int dy = -kMotionReachY; dy <= kMotionReachY; ++dy) {
            for (int dx = -kMotionReachX; dx <= kMotionReachX; ++dx) {
                tryVector(dx, dy);
            }
        }
        return found;
    }

    // Whether unit u matches `other` (a frame two away, null where not given) at its place
    // moved by (dx, dy) steps and rows, at every sample; false where that lies outside.
    bool RecursIn(const unsigned char *other, ptrdiff_t stride, int u, int dx, int dy) const {
        if (other == nullptr || j + dy < 0 || j + dy > frame.height - 1) {
            return false;
        }
        const int shift = dx * rule.step;
        if (First(u) + shift < 0 || End(u) - 1 + shift > count - 1) {
            return false;
        }
        const Sample *row = Row(other, stride, j + dy), *c = Cur(j);
        for (int jj = First(u); jj < End(u); ++jj) {
            if (Writable(jj) && !Near(c[jj], row[jj + shift])) {
                return false;
            }
        }
        return true;
    }

    // Whether unit u, standing out on `side` in the streak at rows top and top + 1, is
    // repaired along motion m (before the run).
    bool Accepts(int u, int top, int side, const Motion &m) const {
        if (!AgreesAt(u, top, m.dx, m.dy)) {
            return false;
        }
        const int shift = m.dx * rule.step;
        const Sample *c = Cur(j), *p = Prev(j - m.dy), *n = Next(j + m.dy);
        const Sample *above = Cur(top - 1), *below = Cur(top + 2);
        int height = 0;
        for (int jj = First(u); jj < End(u); ++jj) {
            if (!Writable(jj)) {
                continue;
            }
            const int pv = p[jj - shift], nv = n[jj + shift];
            const int mean = (pv + nv + 1) >> 1;
            const int lo = Min(above[jj], below[jj]), hi = Max(above[jj], below[jj]);
            const bool fits = side > 0 ? Max(lo - mean, 0) <= Max(c[jj] - hi, 0)
                                       : Max(mean - hi, 0) <= Max(lo - c[jj], 0);
            if (!fits) {
                return false;
            }
            height = Max(height, OutOf(c[jj], pv, nv, side));
        }
        if (height < rule.temporalHeight) {
            return false;
        }
        return !RecursIn(frame.twoBefore, frame.twoBeforeStride, u, 0, 0) &&
               !RecursIn(frame.twoAfter, frame.twoAfterStride, u, 0, 0) &&
               !RecursIn(frame.twoBefore, frame.twoBeforeStride, u, -2 * m.dx, -2 * m.dy) &&
               !RecursIn(frame.twoAfter, frame.twoAfterStride, u, 2 * m.dx, 2 * m.dy);
    }

    // One chunk's searches, per segment from firstSegment on and per shape.
    struct Searches {
        int firstSegment;
        Motion motion[kChunkSegments][kShapes];
    };

    const Motion &MotionOf(Searches &searches, int u, int shape, const uint8_t *runBits,
                           int bitsFirst) const {
        const int g = u / kMotionSegment;
        Motion &m = searches.motion[g - searches.firstSegment][shape];
        if (m.state == 0) {
            m = Search(g, shape, runBits, bitsFirst);
        }
        return m;
    }

    // 0, or 1 + the shape by which unit u is repaired before the run.
    uint8_t Mark(Searches &searches, int u, const uint8_t *runBits, int bitsFirst) const {
        const int bits = runBits[u - bitsFirst];
        if (bits == 0 || !Unchanged(u)) {
            return 0;
        }
        for (int shape = 0; shape < kShapes; ++shape) {
            for (const int side : {1, -1}) {
                if ((bits & Bit(shape, side)) == 0) {
                    continue;
                }
                const Motion &m = MotionOf(searches, u, shape, runBits, bitsFirst);
                if (m.state == 2 && Accepts(u, TopOf(j, shape), side, m)) {
                    return uint8_t(1 + shape);
                }
            }
        }
        return 0;
    }

    void Write(int u, const Motion &m) const {
        const int shift = m.dx * rule.step;
        const Sample *c = Cur(j), *p = Prev(j - m.dy), *n = Next(j + m.dy);
        for (int jj = First(u); jj < End(u); ++jj) {
            const int pv = p[jj - shift], nv = n[jj + shift];
            if (Writable(jj) && (c[jj] > Max(pv, nv) || c[jj] < Min(pv, nv))) {
                out[jj] = Sample((pv + nv + 1) >> 1);
            }
        }
    }

    // Keeps in runBits only the bits that lie on a run of kCandidateRun units with that bit:
    // the bits every window of kCandidateRun units has (AND over doubling spans), spread
    // back over their windows (OR over doubling spans); work holds kBitUnits bytes.
    static void KeepRuns(const uint8_t *bits, int n, uint8_t *work, uint8_t *runBits) {
        static_assert(kCandidateRun == 8);
        const int windows = n - kCandidateRun + 1;
        for (int k = 0; k < n; ++k) {
            runBits[k] = 0;
        }
        if (windows <= 0) {
            return;
        }
        for (int k = 0; k + 1 < n; ++k) {
            work[k] = uint8_t(bits[k] & bits[k + 1]);
        }
        for (int k = 0; k + 3 < n; ++k) {
            work[k] = uint8_t(work[k] & work[k + 2]);
        }
        for (int k = 0; k < windows; ++k) {
            work[k] = uint8_t(work[k] & work[k + 4]); // window k .. k + 7
        }
        for (int k = 0; k < windows; ++k) {
            for (int q = 0; q < kCandidateRun; ++q) {
                runBits[k + q] = uint8_t(runBits[k + q] | work[k]);
            }
        }
    }

    // A chunk's marks, and those of kCarry units after it, are made before any of its units is
    // written; those of the kCarry units before it come from the chunk before, made before its
    // writes. Streak bits and searches depend on the source frames alone, and on whether the
    // kernels changed a unit.
    void Run() {
        uint8_t marks[kCarry + kChunkUnits + kCarry] = {};
        uint8_t sampleBits[kBitUnits * 4], bits[kBitUnits], work[kBitUnits], runBits[kBitUnits];
        Searches searches;
        for (int chunk = 0; chunk < units; chunk += kChunkUnits) {
            const int chunkIndex = chunk / kChunkUnits;
            const int chunkEnd = Min(chunk + kChunkUnits, units);
            const int markEnd = Min(chunkEnd + kCarry, units);
            const int bitsFirst = Max(0, chunk - kReach);
            const int bitsEnd = Min(units, chunkEnd + kMotionSegment + kReach);
            bool any = false;
            if (StreakBits(chunkIndex, bitsFirst, bitsEnd, sampleBits, bits)) {
                KeepRuns(bits, bitsEnd - bitsFirst, work, runBits);
                for (int u = chunk; u < Min(bitsEnd, chunkEnd + kMotionSegment) && !any; ++u) {
                    any = runBits[u - bitsFirst] != 0;
                }
            }
            for (int u = chunk; u < markEnd; ++u) {
                marks[kCarry + u - chunk] = 0;
            }
            if (any) {
                searches.firstSegment = chunk / kMotionSegment;
                const bool cached =
                    pairs != nullptr && pairs->row == j - 1 && chunkIndex < kCachedChunks;
                for (int g = 0; g < kChunkSegments; ++g) {
                    searches.motion[g][0] = cached ? pairs->motion[chunkIndex][g] : Motion();
                    searches.motion[g][1] = Motion();
                }
                for (int u = chunk; u < markEnd; ++u) {
                    marks[kCarry + u - chunk] = Mark(searches, u, runBits, bitsFirst);
                }
                for (int u = chunk; u < chunkEnd; ++u) {
                    const uint8_t mark = marks[kCarry + u - chunk];
                    if (mark == 0) {
                        continue;
                    }
                    int run = 1;
                    for (int k = 1; k < kMotionRun && u - k >= 0 && marks[kCarry + u - k - chunk];
                         ++k) {
                        ++run;
                    }
                    for (int k = 1;
                         k < kMotionRun && u + k < units && marks[kCarry + u + k - chunk]; ++k) {
                        ++run;
                    }
                    if (run >= kMotionRun) {
                        Write(u, MotionOf(searches, u, mark - 1, runBits, bitsFirst));
                    }
                }
            }
            if (pairs != nullptr && chunkIndex < kCachedChunks) {
                for (int g = 0; g < kChunkSegments; ++g) {
                    pairs->motion[chunkIndex][g] = any ? searches.motion[g][1] : Motion();
                }
            }
            for (int k = 0; k < kCarry; ++k) {
                marks[k] = marks[kChunkUnits + k];
            }
        }
    }
};

template <class Sample>
void RepairRows(const SampleFrame &frame, const RepairRule &rule, int firstRow, int endRow) {
    const int unitSize = rule.wholePixels ? 4 : 1;
    const int count = frame.samplesPerRow;
    const int units = (count + unitSize - 1) / unitSize;
    PairCache pairs;
    for (int j = Max(firstRow, 1); j < Min(endRow, frame.height - 1); ++j) {
        Sample *destination =
            reinterpret_cast<Sample *>(frame.destination + ptrdiff_t(j) * frame.destinationStride);
        RowStep<Sample>{frame, rule, j, count, unitSize, units, destination, &pairs}.Run();
        pairs.row = j;
    }
}

} // namespace

void RepairMovedStreaks(const SampleFrame &frame, const kernels::RepairRule &rule, int firstRow,
                        int endRow) {
    if (!HasMotionSources(frame) || frame.height < 4 || IsEmptyFrame(frame)) {
        return;
    }
    if (frame.sampleBytes == 1) {
        RepairRows<uint8_t>(frame, rule, firstRow, endRow);
    } else {
        RepairRows<uint16_t>(frame, rule, firstRow, endRow);
    }
}

} // namespace torvane::motion
