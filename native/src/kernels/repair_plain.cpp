// The repair mode's plain reference, sample by sample. The SIMD kernels must give exactly
// these bytes (torvane_check compares them).
//
// Its unit is a sample, or on packed pixels with wholePixels a pixel: the writable bytes of
// one 4-byte group, tested together and repaired together.
#include "row_kernels.h"

#include <cstdlib>
#include <initializer_list>

namespace torvane::kernels {
namespace {

enum class Side { Above, Below };

int Max(int x, int y) {
    return x > y ? x : y;
}

int Min(int x, int y) {
    return x < y ? x : y;
}

// The samples of sample i's unit: itself, or the writable bytes of its pixel.
struct Unit {
    int first, end;
};

Unit UnitOf(const RepairRule &rule, int i) {
    return rule.wholePixels ? Unit{i - i % 4, i - i % 4 + 4} : Unit{i, i + 1};
}

bool Writable(const RepairRule &rule, int j) {
    return rule.writable[j % 4] != 0;
}

// How far sample j stands out of its near neighbours' envelope on `side`: 0 when it does
// not, and 0 where it tops a ridge (the column goes on falling (or climbing) beyond both near
// neighbours by half as much as the sample stands out of them or more, as across a thin line
// of the picture two or three rows wide) or lies between two streaks (both near neighbours
// stand out of the rows beyond them the other way, by half as much or more: the sample is
// the undamaged row between two streaks two rows apart).
template <class Sample>
int ChannelHeight(const RowSources<Sample> &rows, int j, Side side) {
    const int a = rows.nearAbove[j], b = rows.nearBelow[j], c = rows.centre[j];
    const int farA = rows.farAbove[j], farB = rows.farBelow[j];
    const int fallAbove = a - farA, fallBelow = b - farB; // near rows over the far rows
    int height, ridge, between;
    if (side == Side::Above) {
        height = c - Max(a, b);
        ridge = Min(fallAbove, fallBelow);
        between = Min(-fallAbove, -fallBelow);
    } else {
        height = Min(a, b) - c;
        ridge = Min(-fallAbove, -fallBelow);
        between = Min(fallAbove, fallBelow);
    }
    return height <= 0 || 2 * Max(ridge, between) >= height ? 0 : height;
}

// How far sample i's unit stands out on `side`: the highest of its samples' heights, 0 where
// the unit sits on an edge (the near neighbours of one of its samples differ by edgeStep or
// more and by a third of that height (1 / kEdgeFactor) or more, as along the outline of
// lettering).
template <class Sample>
int Height(const RowSources<Sample> &rows, const RepairRule &rule, int i, Side side) {
    const Unit unit = UnitOf(rule, i);
    int height = 0, edge = 0;
    for (int j = unit.first; j < unit.end; ++j) {
        if (unit.end - unit.first == 1 || Writable(rule, j)) {
            height = Max(height, ChannelHeight(rows, j, side));
            edge = Max(edge, std::abs(int(rows.nearAbove[j]) - int(rows.nearBelow[j])));
        }
    }
    return edge >= rule.edgeStep && kEdgeFactor * edge >= height ? 0 : height;
}

// The spread of the calm rows around sample j: the two rows above and the two below, over
// its column and kCalmReach columns to either side (those in the row).
template <class Sample>
int CalmSpread(const RowSources<Sample> &rows, const RepairRule &rule, int j, int count) {
    int lo = rows.nearAbove[j], hi = lo;
    for (int k = -kCalmReach; k <= kCalmReach; ++k) {
        const int q = j + k * rule.step;
        if (q < 0 || q >= count) {
            continue;
        }
        for (const int v : {int(rows.farAbove[q]), int(rows.nearAbove[q]), int(rows.nearBelow[q]),
                            int(rows.farBelow[q])}) {
            lo = Min(lo, v);
            hi = Max(hi, v);
        }
    }
    return hi - lo;
}

// Whether sample i's unit, standing out by `height`, is an impulse: by impulseHeight or more,
// with calm rows around each of its samples, spread over less than 1 / kCalmFactor of the
// height. Where those rows are busy (aliased or fine texture, a fractal's chaos), a strong
// extreme is taken for detail.
template <class Sample>
bool IsImpulse(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count,
               int height) {
    if (height < rule.impulseHeight) {
        return false;
    }
    const Unit unit = UnitOf(rule, i);
    int spread = 0;
    for (int j = unit.first; j < unit.end; ++j) {
        if (unit.end - unit.first == 1 || Writable(rule, j)) {
            spread = Max(spread, CalmSpread(rows, rule, j, count));
        }
    }
    return kCalmFactor * spread < height;
}

// Whether sample i's unit, standing out by `height` on `side`, is repaired: an impulse, or on
// a run of runLength units of its row standing out by minHeight on the same side.
template <class Sample>
bool Fires(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count, Side side,
           int height) {
    if (IsImpulse(rows, rule, i, count, height)) {
        return true;
    }
    if (height < rule.minHeight) {
        return false;
    }
    int run = 1;
    for (int k = 1; k < rule.runLength; ++k) {
        const int j = i - k * rule.step;
        if (j < 0 || Height(rows, rule, j, side) < rule.minHeight) {
            break;
        }
        ++run;
    }
    for (int k = 1; k < rule.runLength; ++k) {
        const int j = i + k * rule.step;
        if (j >= count || Height(rows, rule, j, side) < rule.minHeight) {
            break;
        }
        ++run;
    }
    return run >= rule.runLength;
}

// The temporal part's height of sample i's unit: how far its samples stand out of the frames
// before and after, the highest; -1 where they do not apply: without those frames, or where
// at one of the unit's samples they differ by more than temporalAgree, or neither the row
// above nor the row below agrees with both of them there.
template <class Sample>
int TemporalHeight(const RowSources<Sample> &rows, const RepairRule &rule, int i) {
    if (rows.previousCentre == nullptr || rows.nextCentre == nullptr) {
        return -1;
    }
    const int agree = rule.temporalAgree;
    const auto close = [agree](int x, int y) { return std::abs(x - y) <= agree; };
    const Unit unit = UnitOf(rule, i);
    int height = 0;
    for (int j = unit.first; j < unit.end; ++j) {
        if (unit.end - unit.first != 1 && !Writable(rule, j)) {
            continue;
        }
        const int p = rows.previousCentre[j], n = rows.nextCentre[j], c = rows.centre[j];
        const int a = rows.nearAbove[j], b = rows.nearBelow[j];
        const bool stillAbove = close(a, rows.previousAbove[j]) && close(a, rows.nextAbove[j]);
        const bool stillBelow = close(b, rows.previousBelow[j]) && close(b, rows.nextBelow[j]);
        if (!close(p, n) || !(stillAbove || stillBelow)) {
            return -1;
        }
        height = Max(height, Max(c - Max(p, n), Min(p, n) - c));
    }
    return height;
}

template <class Sample> Sample Clamped(int c, int lo, int hi) {
    return Sample(c < lo ? lo : c > hi ? hi : c);
}

// Sample j of a unit that fired: clamped into its near neighbours' envelope, or in the
// temporal part into that of the frames before and after.
template <class Sample>
Sample SpatialValue(const RowSources<Sample> &rows, int j) {
    const int a = rows.nearAbove[j], b = rows.nearBelow[j];
    return Clamped<Sample>(rows.centre[j], Min(a, b), Max(a, b));
}

template <class Sample>
Sample TemporalValue(const RowSources<Sample> &rows, int j) {
    const int p = rows.previousCentre[j], n = rows.nextCentre[j];
    return Clamped<Sample>(rows.centre[j], Min(p, n), Max(p, n));
}

enum class Verdict { Keep, Spatial, Temporal };

template <class Sample>
Verdict UnitVerdict(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    if (TemporalHeight(rows, rule, i) >= rule.temporalHeight) {
        return Verdict::Temporal;
    }
    for (const Side side : {Side::Above, Side::Below}) {
        const int height = Height(rows, rule, i, side);
        if (height > 0 && Fires(rows, rule, i, count, side, height)) {
            return Verdict::Spatial;
        }
    }
    return Verdict::Keep;
}

template <class Sample>
void RepairRow(const RowSources<Sample> &rows, const RepairRule &rule, int count, Sample *out) {
    const int unitSize = rule.wholePixels ? 4 : 1;
    for (int i = 0; i < count; i += unitSize) {
        const int end = i + unitSize < count ? i + unitSize : count;
        const Verdict verdict = UnitVerdict(rows, rule, i, count);
        for (int j = i; j < end; ++j) {
            const bool writable = sizeof(Sample) == 2 || Writable(rule, j);
            out[j] = !writable || verdict == Verdict::Keep ? rows.centre[j]
                     : verdict == Verdict::Spatial        ? SpatialValue(rows, j)
                                                          : TemporalValue(rows, j);
        }
    }
}

void PlainByteRepairRow(const ByteRows &rows, const RepairRule &rule, int count, uint8_t *out) {
    RepairRow(rows, rule, count, out);
}

void PlainWordRepairRow(const WordRows &rows, const RepairRule &rule, int count, uint16_t *out) {
    RepairRow(rows, rule, count, out);
}

template <class Sample>
int Bits(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    const int up = Height(rows, rule, i, Side::Above), down = Height(rows, rule, i, Side::Below);
    return (up >= rule.minHeight ? 1 : 0) | (down >= rule.minHeight ? 2 : 0) |
           (IsImpulse(rows, rule, i, count, up) ? 4 : 0) |
           (IsImpulse(rows, rule, i, count, down) ? 8 : 0);
}

} // namespace

int RepairBits(const ByteRows &rows, const RepairRule &rule, int i, int count) {
    return Bits(rows, rule, i, count);
}

int RepairBits(const WordRows &rows, const RepairRule &rule, int i, int count) {
    return Bits(rows, rule, i, count);
}

void InitPlainRepairKernels(KernelSet &set) {
    set.byteRepair = PlainByteRepairRow;
    set.wordRepair = PlainWordRepairRow;
}

} // namespace torvane::kernels
