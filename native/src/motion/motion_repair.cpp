#include "motion_repair.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace torvane::motion {
namespace {

using kernels::RepairRule;

constexpr int kChunkUnits = 256;       // units of a row decided together, on the stack
constexpr int kCarry = kMotionRun - 1; // units a run reaches beyond its unit
constexpr int kShapes = 5;             // two rows high at two places, three at three
constexpr int kChunkSegments = kChunkUnits / kMotionSegment + 2;
static_assert(kChunkUnits % kMotionSegment == 0);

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

// A streak's rows: top to top + rows - 1.
struct Shape {
    int top, rows;
};

// The streaks tested row j can lie in, kShapes of them; valid where the rows just above and
// below lie in the frame.
Shape ShapeOf(int j, int index) {
    static constexpr Shape kRelative[kShapes] = {{-1, 2}, {0, 2}, {-2, 3}, {-1, 3}, {0, 3}};
    return {j + kRelative[index].top, kRelative[index].rows};
}

// A motion vector of the frame after (the frame before at its opposite), in steps and rows.
struct Motion {
    int8_t state = 0; // 0 not searched yet, 1 none found, 2 found
    int8_t dx = 0, dy = 0;
};

template <class Sample> struct RowStep {
    const SampleFrame &frame;
    const RepairRule &rule;
    int j;
    int count, unitSize, units;
    const Sample *out;

    const Sample *Row(const unsigned char *base, ptrdiff_t stride, int r) const {
        return reinterpret_cast<const Sample *>(base + ptrdiff_t(r) * stride);
    }
    const Sample *Cur(int r) const { return Row(frame.source, frame.sourceStride, r); }
    const Sample *Prev(int r) const { return Row(frame.previous, frame.previousStride, r); }
    const Sample *Next(int r) const { return Row(frame.next, frame.nextStride, r); }

    bool Writable(int jj) const { return rule.writable[jj % 4] != 0; }
    int First(int u) const { return u * unitSize; }
    int End(int u) const { return Min(u * unitSize + unitSize, count); }

    bool Valid(const Shape &s) const { return s.top >= 1 && s.top + s.rows <= frame.height - 1; }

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

    // The side (1 above, -1 below, 0 none) on which unit u's rows of streak s all stand out of
    // the current frame's rows just above and below it, by temporalSecond at one sample.
    int StreakSide(int u, const Shape &s) const {
        const Sample *above = Cur(s.top - 1), *below = Cur(s.top + s.rows);
        for (const int side : {1, -1}) {
            int height = 0;
            for (int jj = First(u); jj < End(u); ++jj) {
                if (!Writable(jj)) {
                    continue;
                }
                int lowest = 1 << 20;
                for (int r = s.top; r < s.top + s.rows; ++r) {
                    lowest = Min(lowest, OutOf(Cur(r)[jj], above[jj], below[jj], side));
                }
                height = Max(height, lowest);
            }
            if (height >= rule.temporalSecond) {
                return side;
            }
        }
        return 0;
    }

    bool Candidate(int u, const Shape &s) const { return Unchanged(u) && StreakSide(u, s) != 0; }

    bool Near(int x, int y) const { return std::abs(x - y) <= rule.temporalAgree; }

    // Whether the moved pair agrees at unit u with each other at the streak's rows and with the
    // current frame at the rows just above and below it.
    bool AgreesAt(int u, const Shape &s, int dx, int dy) const {
        const int shift = dx * rule.step;
        const int above = s.top - 1, below = s.top + s.rows;
        for (int jj = First(u); jj < End(u); ++jj) {
            if (!Writable(jj)) {
                continue;
            }
            for (const int r : {above, below}) {
                const int c = Cur(r)[jj];
                if (!Near(c, Prev(r - dy)[jj - shift]) || !Near(c, Next(r + dy)[jj + shift])) {
                    return false;
                }
            }
            for (int r = s.top; r < s.top + s.rows; ++r) {
                if (!Near(Prev(r - dy)[jj - shift], Next(r + dy)[jj + shift])) {
                    return false;
                }
            }
        }
        return true;
    }

    // The block search for segment g and streak s: the vector of least cost among those that
    // agree at the segment's first candidate unit, the shorter one on a tie.
    Motion Search(int g, const Shape &s) const {
        Motion found;
        found.state = 1;
        const int segmentFirst = g * kMotionSegment;
        const int segmentEnd = Min(segmentFirst + kMotionSegment, units);
        int reference = -1;
        for (int u = segmentFirst; u < segmentEnd && reference < 0; ++u) {
            reference = Candidate(u, s) ? u : -1;
        }
        if (reference < 0) {
            return found;
        }
        const int blockFirst = First(Max(0, segmentFirst - kMotionBlockMargin));
        const int blockEnd = End(Min(units, segmentEnd + kMotionBlockMargin) - 1);
        const int above = s.top - 1, below = s.top + s.rows;
        long best = -1;
        int bestLength = 0;
        for (int dy = -kMotionReachY; dy <= kMotionReachY; ++dy) {
            const int ady = std::abs(dy);
            if (above - ady < 0 || below + ady > frame.height - 1) {
                continue;
            }
            for (int dx = -kMotionReachX; dx <= kMotionReachX; ++dx) {
                const int shift = dx * rule.step, reach = std::abs(shift);
                if (blockFirst - reach < 0 || blockEnd - 1 + reach > count - 1 ||
                    !AgreesAt(reference, s, dx, dy)) {
                    continue;
                }
                const long cost = Cost(s, dx, dy, blockFirst, blockEnd, best);
                const int length = std::abs(dx) + ady;
                if (cost >= 0 &&
                    (best < 0 || cost < best || (cost == best && length < bestLength))) {
                    best = cost;
                    bestLength = length;
                    found = {2, int8_t(dx), int8_t(dy)};
                }
            }
        }
        return found;
    }

    // The block's cost for vector (dx, dy): the moved pair's differences over the streak's
    // rows and the rows just above and below, and on those two the current frame's from each
    // of the pair; -1 once above `bound` (when bound >= 0).
    long Cost(const Shape &s, int dx, int dy, int first, int end, long bound) const {
        const int shift = dx * rule.step;
        const int above = s.top - 1, below = s.top + s.rows;
        long cost = 0;
        for (int r = above; r <= below; ++r) {
            const Sample *p = Prev(r - dy) + first - shift, *n = Next(r + dy) + first + shift;
            const Sample *c = Cur(r) + first;
            const bool around = r == above || r == below;
            for (int k = 0; k < end - first; ++k) {
                if (!Writable(first + k)) {
                    continue;
                }
                cost += std::abs(int(p[k]) - int(n[k]));
                if (around) {
                    cost += std::abs(int(c[k]) - int(p[k])) + std::abs(int(c[k]) - int(n[k]));
                }
            }
            if (bound >= 0 && cost > bound) {
                return -1;
            }
        }
        return cost;
    }

    // Whether unit u matches `other` (a frame two away, null where not given) at its place
    // moved by (dx, dy) rows and steps, at every sample; false where that lies outside.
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

    // Whether unit u, standing out on `side` in streak s, is repaired along motion m (before
    // the run).
    bool Accepts(int u, const Shape &s, int side, const Motion &m) const {
        if (!AgreesAt(u, s, m.dx, m.dy)) {
            return false;
        }
        const int shift = m.dx * rule.step;
        const Sample *c = Cur(j), *p = Prev(j - m.dy), *n = Next(j + m.dy);
        const Sample *above = Cur(s.top - 1), *below = Cur(s.top + s.rows);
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

    // The searches of one chunk's segments, firstSegment on.
    struct Searches {
        int firstSegment;
        Motion motion[kChunkSegments][kShapes];
    };

    const Motion &MotionOf(Searches &searches, int u, int shape) const {
        const int g = u / kMotionSegment;
        Motion &m = searches.motion[g - searches.firstSegment][shape];
        if (m.state == 0) {
            m = Search(g, ShapeOf(j, shape));
        }
        return m;
    }

    // 0, or 1 + the shape by which unit u is repaired before the run.
    uint8_t Mark(Searches &searches, int u) const {
        if (!Unchanged(u)) {
            return 0;
        }
        for (int shape = 0; shape < kShapes; ++shape) {
            const Shape s = ShapeOf(j, shape);
            if (!Valid(s)) {
                continue;
            }
            const int side = StreakSide(u, s);
            if (side == 0) {
                continue;
            }
            const Motion &m = MotionOf(searches, u, shape);
            if (m.state == 2 && Accepts(u, s, side, m)) {
                return uint8_t(1 + shape);
            }
        }
        return 0;
    }

    void Write(Sample *destination, int u, const Motion &m) const {
        const int shift = m.dx * rule.step;
        const Sample *c = Cur(j), *p = Prev(j - m.dy), *n = Next(j + m.dy);
        for (int jj = First(u); jj < End(u); ++jj) {
            const int pv = p[jj - shift], nv = n[jj + shift];
            if (Writable(jj) && (c[jj] > Max(pv, nv) || c[jj] < Min(pv, nv))) {
                destination[jj] = Sample((pv + nv + 1) >> 1);
            }
        }
    }

    // The marks of a chunk's units and kCarry to either side are made before any of its units
    // is written; those of the chunk before it come from its own marks, made before its writes.
    void Run(Sample *destination) {
        uint8_t marks[kCarry + kChunkUnits + kCarry] = {};
        Searches searches;
        for (int chunk = 0; chunk < units; chunk += kChunkUnits) {
            const int chunkEnd = Min(chunk + kChunkUnits, units);
            const int markEnd = Min(chunkEnd + kCarry, units);
            searches.firstSegment = Max(0, chunk - kCarry) / kMotionSegment;
            for (auto &row : searches.motion) {
                for (Motion &m : row) {
                    m = Motion();
                }
            }
            // marks[kCarry + k] is unit chunk + k's.
            for (int u = chunk; u < markEnd; ++u) {
                marks[kCarry + u - chunk] = Mark(searches, u);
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
                for (int k = 1; k < kMotionRun && u + k < units && marks[kCarry + u + k - chunk];
                     ++k) {
                    ++run;
                }
                if (run >= kMotionRun) {
                    Write(destination, u, MotionOf(searches, u, mark - 1));
                }
            }
            for (int k = 0; k < kCarry; ++k) {
                marks[k] =
                    chunkEnd - kCarry + k >= chunk ? marks[kCarry + kChunkUnits - kCarry + k] : 0;
            }
        }
    }
};

template <class Sample>
void RepairRows(const SampleFrame &frame, const RepairRule &rule, int firstRow, int endRow) {
    const int unitSize = rule.wholePixels ? 4 : 1;
    const int count = frame.samplesPerRow;
    const int units = (count + unitSize - 1) / unitSize;
    for (int j = Max(firstRow, 1); j < Min(endRow, frame.height - 1); ++j) {
        Sample *destination =
            reinterpret_cast<Sample *>(frame.destination + ptrdiff_t(j) * frame.destinationStride);
        RowStep<Sample> step{frame, rule, j, count, unitSize, units, destination};
        step.Run(destination);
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
