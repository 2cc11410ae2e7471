// The repair mode's plain reference, sample by sample. The SIMD kernels must give exactly
// these bytes (torvane_check compares them).
#include "row_kernels.h"

#include <initializer_list>

namespace torvane::kernels {
namespace {

enum class Side { Above, Below };

// How far sample i of the tested row stands out of its near neighbours' envelope on `side`:
// 0 when it does not, and 0 where it tops a ridge (the column goes on falling (or climbing)
// beyond both near neighbours by half as much as the sample stands out of them or more, as
// across a thin line of the picture two or three rows wide) or sits on an edge (its near
// neighbours differ by edgeStep or more and by a third of its height (1 / kEdgeFactor) or
// more, as along the outline of lettering).
template <class Sample>
int Height(const RowSources<Sample> &rows, const RepairRule &rule, int i, Side side) {
    const int a = rows.nearAbove[i], b = rows.nearBelow[i], c = rows.centre[i];
    const int farA = rows.farAbove[i], farB = rows.farBelow[i];
    int height, shoulder;
    if (side == Side::Above) {
        const int hi = a > b ? a : b;
        height = c - hi;
        shoulder = a - farA < b - farB ? a - farA : b - farB;
    } else {
        const int lo = a < b ? a : b;
        height = lo - c;
        shoulder = farA - a < farB - b ? farA - a : farB - b;
    }
    if (height <= 0 || 2 * shoulder >= height) {
        return 0;
    }
    const int edge = a > b ? a - b : b - a;
    return edge >= rule.edgeStep && kEdgeFactor * edge >= height ? 0 : height;
}

// Whether sample i, standing out by `height`, is an impulse: by impulseHeight or more,
// with calm rows around it: the two rows above and the two below, over its column and
// kCalmReach columns to either side (those in the row), spread over less than
// 1 / kCalmFactor of the height. Where those rows are busy (aliased or fine texture, a
// fractal's chaos), a strong extreme is taken for detail.
template <class Sample>
bool IsImpulse(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count,
               int height) {
    if (height < rule.impulseHeight) {
        return false;
    }
    int lo = rows.nearAbove[i], hi = lo;
    for (int k = -kCalmReach; k <= kCalmReach; ++k) {
        const int j = i + k * rule.step;
        if (j < 0 || j >= count) {
            continue;
        }
        for (const int v : {int(rows.farAbove[j]), int(rows.nearAbove[j]), int(rows.nearBelow[j]),
                            int(rows.farBelow[j])}) {
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    }
    return kCalmFactor * (hi - lo) < height;
}

// Whether sample i, standing out by `height` on `side`, is repaired: an impulse, or on a run
// of runLength samples of its row standing out by minHeight on the same side.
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

template <class Sample>
Sample RepairedSample(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    const Sample a = rows.nearAbove[i], b = rows.nearBelow[i], c = rows.centre[i];
    const Sample hi = a > b ? a : b;
    const Sample lo = a < b ? a : b;
    if (c > hi) {
        return Fires(rows, rule, i, count, Side::Above, Height(rows, rule, i, Side::Above)) ? hi
                                                                                            : c;
    }
    if (c < lo) {
        return Fires(rows, rule, i, count, Side::Below, Height(rows, rule, i, Side::Below)) ? lo
                                                                                            : c;
    }
    return c;
}

void PlainByteRepairRow(const ByteRows &rows, const RepairRule &rule, int count, uint8_t *out) {
    for (int i = 0; i < count; ++i) {
        out[i] = rule.writable[i % 4] != 0 ? RepairedSample(rows, rule, i, count) : rows.centre[i];
    }
}

void PlainWordRepairRow(const WordRows &rows, const RepairRule &rule, int count, uint16_t *out) {
    for (int i = 0; i < count; ++i) {
        out[i] = RepairedSample(rows, rule, i, count);
    }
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
