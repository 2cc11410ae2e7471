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
// of the picture two or three rows wide), lies between two streaks (both near neighbours
// stand out of the rows beyond them the other way, by half as much or more: the sample is
// the undamaged row between two streaks two rows apart), or lies beside a streak (one near
// neighbour stands out of the row beyond it and of the sample the other way by kBesideFactor
// times as much or more: the sample is the undamaged row next to a dropout, which the other
// neighbour's clamp would flatten).
template <class Sample>
int ChannelHeight(const RowSources<Sample> &rows, int j, Side side) {
    const int a = rows.nearAbove[j], b = rows.nearBelow[j], c = rows.centre[j];
    const int farA = rows.farAbove[j], farB = rows.farBelow[j];
    const int fallAbove = a - farA, fallBelow = b - farB; // near rows over the far rows
    int height, ridge, between, beside;
    if (side == Side::Above) {
        height = c - Max(a, b);
        ridge = Min(fallAbove, fallBelow);
        between = Min(-fallAbove, -fallBelow);
        beside = Max(Min(-fallAbove, c - a), Min(-fallBelow, c - b));
    } else {
        height = Min(a, b) - c;
        ridge = Min(-fallAbove, -fallBelow);
        between = Min(fallAbove, fallBelow);
        beside = Max(Min(fallAbove, a - c), Min(fallBelow, b - c));
    }
    return height <= 0 || 2 * Max(ridge, between) >= height || beside >= kBesideFactor * height
               ? 0
               : height;
}

// Whether sample j, standing out on `side`, lies between two dropouts two rows high: its near
// and far rows all at one level, and the rows three above and three below out of that level
// on its side by half its height or more. A clamp would join the dropouts and the undamaged
// row between them into one band five rows high; over a picture that is flat there, the rows
// three away are flat too.
template <class Sample> bool BetweenDropouts(const RowSources<Sample> &rows, int j, Side side) {
    const int a = rows.nearAbove[j], c = rows.centre[j];
    if (a != rows.farAbove[j] || a != rows.nearBelow[j] || a != rows.farBelow[j]) {
        return false;
    }
    const int thirdA = rows.thirdAbove != nullptr ? rows.thirdAbove[j] : a;
    const int thirdB = rows.thirdBelow != nullptr ? rows.thirdBelow[j] : a;
    const int height = side == Side::Above ? c - a : a - c;
    const int beyond = side == Side::Above ? Min(thirdA, thirdB) - a : a - Max(thirdA, thirdB);
    return height > 0 && 2 * beyond >= height;
}

// How far sample j stands out of its near neighbours' envelope on `side` (0 inside it).
template <class Sample> int OutOfNeighbours(const RowSources<Sample> &rows, int j, Side side) {
    const int a = rows.nearAbove[j], b = rows.nearBelow[j], c = rows.centre[j];
    return Max(side == Side::Above ? c - Max(a, b) : Min(a, b) - c, 0);
}

// How far sample i's unit stands out on `side`: the highest of its samples' heights, 0 where
// one of its samples that stands out as far or farther is picture (its own height 0: a ridge,
// between streaks, beside one, between dropouts; the pixel's clamp would flatten that line of
// the picture in that channel), and 0 where the unit sits on an edge (the near neighbours of
// one of its samples differ by edgeStep or more and by a third of that height
// (1 / kEdgeFactor) or more, as along the outline of lettering).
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

// Whether sample i's unit, standing out by `height` on `side`, holds picture: a sample that
// stands out as far or farther and is picture all the same (its own height 0: a ridge,
// between streaks, beside one; or between two dropouts, BetweenDropouts), which the clamp
// would flatten. Such a unit is not repaired, though it counts in its neighbours' runs.
template <class Sample>
bool HoldsPicture(const RowSources<Sample> &rows, const RepairRule &rule, int i, Side side,
                  int height) {
    const Unit unit = UnitOf(rule, i);
    for (int j = unit.first; j < unit.end; ++j) {
        if ((unit.end - unit.first == 1 || Writable(rule, j)) &&
            (ChannelHeight(rows, j, side) == 0 || BetweenDropouts(rows, j, side)) &&
            OutOfNeighbours(rows, j, side) >= height) {
            return true;
        }
    }
    return false;
}

// The spread of the calm rows around sample j: the largest range of one of the two rows above
// and the two below, each over its column and kCalmReach columns to either side (those in the
// row). A picture that slopes from row to row is still calm; texture is not.
template <class Sample>
int CalmSpread(const RowSources<Sample> &rows, const RepairRule &rule, int j, int count) {
    int spread = 0;
    for (const Sample *row : {rows.farAbove, rows.nearAbove, rows.nearBelow, rows.farBelow}) {
        int lo = row[j], hi = lo;
        for (int k = -kCalmReach; k <= kCalmReach; ++k) {
            const int q = j + k * rule.step;
            if (q >= 0 && q < count) {
                lo = Min(lo, row[q]);
                hi = Max(hi, row[q]);
            }
        }
        spread = Max(spread, hi - lo);
    }
    return spread;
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
    if (HoldsPicture(rows, rule, i, side, height)) {
        return false;
    }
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

// The largest difference between `row` (the current frame's, or for the row itself the frame
// before's) and the frames before and after at sample j and at the same channel one pixel to
// either side (those in the row).
template <class Sample>
int DisagreementAround(const Sample *row, const Sample *previous, const Sample *next,
                       const RepairRule &rule, int j, int count) {
    int most = 0;
    for (int k = -1; k <= 1; ++k) {
        const int q = j + k * rule.step;
        if (q < 0 || q >= count) {
            continue;
        }
        const int v = row[q];
        most = Max(most, Max(std::abs(v - int(previous[q])), std::abs(v - int(next[q]))));
    }
    return most;
}

// Whether the frames before and after agree with `row` (the current frame's, or for the row
// itself each other's) at sample j and one pixel to either side: within temporalAgree.
template <class Sample>
bool AgreesAround(const Sample *row, const Sample *previous, const Sample *next,
                  const RepairRule &rule, int j, int count) {
    return DisagreementAround(row, previous, next, rule, j, count) <= rule.temporalAgree;
}

// How far v stands out of [min(p, n), max(p, n)] on `side`.
int OutOf(int v, int p, int n, Side side) {
    return side == Side::Above ? v - Max(p, n) : Min(p, n) - v;
}

// Whether the value the frames before and after give sample j, standing out of them on
// `side`, fits the current frame's own rows x and y around the two rows that stand out: it
// leaves their envelope on the other side by no more than the sample stands out of it on
// `side`. Damage of the frames around at the same rows (a crease, a clogged head) looks to a
// clean current frame like a streak of its own; their value would copy the damage in.
template <class Sample>
bool FitsAround(const RowSources<Sample> &rows, int j, Side side, int x, int y) {
    const int c = rows.centre[j], p = rows.previousCentre[j], n = rows.nextCentre[j];
    const int lo = Min(x, y), hi = Max(x, y);
    if (side == Side::Above) {
        return Max(lo - Max(p, n), 0) <= Max(c - hi, 0);
    }
    return Max(Min(p, n) - hi, 0) <= Max(lo - c, 0);
}

// Whether the temporal repair may take sample j from the frames before and after: they agree
// with each other there (at it and one pixel to either side), and what stands out is two rows
// high with still rows around it: the row above (below) stands out on the same side as the
// sample too, and the rows beyond it and on the sample's other side agree with theirs (a
// sample that does not stand out needs one still row beside it). One row high is the spatial
// rule's: in a moving picture a thin line of texture looks the same to the frames around. A
// picture that moves there, an object only the current frame shows, or a value of the frames
// around that does not fit the current frame's rows around (FitsAround), fails.
template <class Sample>
bool TemporalApplies(const RowSources<Sample> &rows, const RepairRule &rule, int j, int count,
                     Side side, bool out) {
    if (!AgreesAround(rows.previousCentre, rows.previousCentre, rows.nextCentre, rule, j, count)) {
        return false;
    }
    const bool stillAbove =
        AgreesAround(rows.nearAbove, rows.previousAbove, rows.nextAbove, rule, j, count);
    const bool stillBelow =
        AgreesAround(rows.nearBelow, rows.previousBelow, rows.nextBelow, rule, j, count);
    if (!out) {
        return stillAbove || stillBelow;
    }
    const int second = rule.temporalSecond;
    const bool alsoAbove =
        OutOf(rows.nearAbove[j], rows.previousAbove[j], rows.nextAbove[j], side) >= second &&
        AgreesAround(rows.farAbove, rows.previousFarAbove, rows.nextFarAbove, rule, j, count) &&
        FitsAround(rows, j, side, rows.farAbove[j], rows.nearBelow[j]);
    const bool alsoBelow =
        OutOf(rows.nearBelow[j], rows.previousBelow[j], rows.nextBelow[j], side) >= second &&
        AgreesAround(rows.farBelow, rows.previousFarBelow, rows.nextFarBelow, rule, j, count) &&
        FitsAround(rows, j, side, rows.nearAbove[j], rows.farBelow[j]);
    return (alsoAbove && stillBelow) || (alsoBelow && stillAbove);
}

// Whether sample i's unit recurs in `other` (the tested row of a frame two away, null where
// there is none): each of its samples within temporalAgree of it. A picture's element that
// alternates from frame to frame looks to the frames before and after like a streak of one
// frame, but it is there again two frames on; damage of one frame is not.
template <class Sample>
bool RecursIn(const RowSources<Sample> &rows, const Sample *other, const RepairRule &rule,
              int i) {
    if (other == nullptr) {
        return false;
    }
    const Unit unit = UnitOf(rule, i);
    for (int j = unit.first; j < unit.end; ++j) {
        if ((unit.end - unit.first == 1 || Writable(rule, j)) &&
            std::abs(int(rows.centre[j]) - int(other[j])) > rule.temporalAgree) {
            return false;
        }
    }
    return true;
}

// The temporal repair's height of sample i's unit: how far its samples stand out of the frames
// before and after, the highest on one side; -1 where the part does not apply at one of them
// (TemporalApplies), where the unit recurs two frames before or after, or without the frames
// before and after.
template <class Sample>
int TemporalHeight(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    if (rows.previousCentre == nullptr || rows.nextCentre == nullptr ||
        RecursIn(rows, rows.twoBeforeCentre, rule, i) ||
        RecursIn(rows, rows.twoAfterCentre, rule, i)) {
        return -1;
    }
    const Unit unit = UnitOf(rule, i);
    int best = -1;
    for (const Side side : {Side::Above, Side::Below}) {
        int height = 0;
        for (int j = unit.first; j < unit.end && height >= 0; ++j) {
            if (unit.end - unit.first != 1 && !Writable(rule, j)) {
                continue;
            }
            const int h = OutOf(rows.centre[j], rows.previousCentre[j], rows.nextCentre[j], side);
            const bool out = h >= rule.temporalSecond;
            height = TemporalApplies(rows, rule, j, count, side, out) ? Max(height, h) : -1;
        }
        best = Max(best, height);
    }
    return best;
}

// Whether sample j, standing `height` (minHeight or more) out of the frames before and after on
// `side`, does so clearly where the picture around it is still: the largest disagreement of
// the rows around it with the frames around (DisagreementAround: the row two above, the two
// rows next to it, the row two below, and the frames around with each other at the sample) is
// a kClearFactor-th of temporalAgree or less and below the height by kClearFactor times, and
// the value of the frames around fits the current frame's rows above and below (FitsAround).
// A streak two rows high: the row above (below) stands out clearly on the same side too, both
// rows by twice minHeight or more; it is left out of the rows around, and the row beyond it
// stands in for it in the fit. Not clear: on an edge, where the frames around hold the
// sample's value one row up or down (the edge moved), and where one of the frames around lies
// at the end of the range (clipped). Faint damage, an impulse or a dropout on a still picture
// is clear; a moving picture, noise or grain, a fade or a flash puts its disagreement in the
// rows around.
template <class Sample>
bool ClearlyOut(const RowSources<Sample> &rows, const RepairRule &rule, int j, int count,
                Side side, int height) {
    // Where one of the frames around lies at the end of the range on the sample's other side
    // (an overexposed sky, crushed blacks), their agreement shows no picture: nothing is clear.
    const int p = rows.previousCentre[j], n = rows.nextCentre[j];
    if (side == Side::Below ? Max(p, n) >= rule.maxValue : Min(p, n) <= 0) {
        return false;
    }
    // On an edge (the rows above and below differ by edgeStep or more), the frames around show
    // the sample's value one row up or down (within a kClearFactor-th of the height): the edge
    // moved by a row there (as a zoom's edges jitter), no damage.
    const int c = rows.centre[j], a = rows.nearAbove[j], b = rows.nearBelow[j];
    const auto shows = [c, height](int x, int y) {
        return kClearFactor * Max(std::abs(c - x), std::abs(c - y)) < height;
    };
    if (std::abs(a - b) >= rule.edgeStep && (shows(rows.previousAbove[j], rows.nextAbove[j]) ||
                                             shows(rows.previousBelow[j], rows.nextBelow[j]))) {
        return false;
    }
    const int centre = DisagreementAround(rows.previousCentre, rows.previousCentre,
                                          rows.nextCentre, rule, j, count);
    const int farAbove =
        DisagreementAround(rows.farAbove, rows.previousFarAbove, rows.nextFarAbove, rule, j, count);
    const int nearAbove =
        DisagreementAround(rows.nearAbove, rows.previousAbove, rows.nextAbove, rule, j, count);
    const int nearBelow =
        DisagreementAround(rows.nearBelow, rows.previousBelow, rows.nextBelow, rule, j, count);
    const int farBelow =
        DisagreementAround(rows.farBelow, rows.previousFarBelow, rows.nextFarBelow, rule, j, count);
    // Still (within a kClearFactor-th of temporalAgree) and below the height by kClearFactor
    // times.
    const auto clear = [&rule](int disagreement, int out) {
        return kClearFactor * disagreement <= rule.temporalAgree &&
               kClearFactor * disagreement < out;
    };
    const int beyond = Max(centre, Max(farAbove, farBelow));
    if (clear(Max(beyond, Max(nearAbove, nearBelow)), height) &&
        FitsAround(rows, j, side, a, b)) {
        return true;
    }
    // Two rows high, each stands out by twice minHeight or more: a band edge that moved two rows
    // on a smooth picture stands out by a few levels.
    const int twoRows = Min(2 * rule.minHeight, sizeof(Sample) == 1 ? 0xFF : 0xFFFF);
    const int aboveOut = OutOf(a, rows.previousAbove[j], rows.nextAbove[j], side);
    if (Min(height, aboveOut) >= twoRows && clear(Max(beyond, nearBelow), Min(height, aboveOut)) &&
        FitsAround(rows, j, side, rows.farAbove[j], b)) {
        return true;
    }
    const int belowOut = OutOf(b, rows.previousBelow[j], rows.nextBelow[j], side);
    return Min(height, belowOut) >= twoRows &&
           clear(Max(beyond, nearAbove), Min(height, belowOut)) &&
           FitsAround(rows, j, side, a, rows.farBelow[j]);
}

// Whether sample i's unit, clearly out of the frames around, recurs in `other` (the tested
// row of a frame two away, null where there is none): each of its samples that stands
// minHeight or more out of the frames around differs from `other` by less than half that
// height. What comes back two frames on is the picture alternating (a blinking element).
template <class Sample>
bool ClearRecursIn(const RowSources<Sample> &rows, const Sample *other, const RepairRule &rule,
                   int i) {
    if (other == nullptr) {
        return false;
    }
    const Unit unit = UnitOf(rule, i);
    for (int j = unit.first; j < unit.end; ++j) {
        if (unit.end - unit.first != 1 && !Writable(rule, j)) {
            continue;
        }
        const int c = rows.centre[j];
        const int height = Max(OutOf(c, rows.previousCentre[j], rows.nextCentre[j], Side::Above),
                               OutOf(c, rows.previousCentre[j], rows.nextCentre[j], Side::Below));
        if (height >= rule.minHeight && 2 * std::abs(c - int(other[j])) >= height) {
            return false;
        }
    }
    return true;
}

// Whether the frames around clearly repair sample i's unit, before the spatial rule: some
// sample of it stands minHeight or more out of the frames before and after, every such sample
// does so clearly (ClearlyOut), and the unit does not recur two frames before or after
// (ClearRecursIn). On a still picture the frames around hold the very texture the spatial
// rule's clamp into the rows around would flatten.
template <class Sample>
bool ClearMark(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    if (rows.previousCentre == nullptr || rows.nextCentre == nullptr) {
        return false;
    }
    const Unit unit = UnitOf(rule, i);
    bool any = false;
    for (int j = unit.first; j < unit.end; ++j) {
        if (unit.end - unit.first != 1 && !Writable(rule, j)) {
            continue;
        }
        for (const Side side : {Side::Above, Side::Below}) {
            const int h = OutOf(rows.centre[j], rows.previousCentre[j], rows.nextCentre[j], side);
            if (h >= rule.minHeight) {
                if (!ClearlyOut(rows, rule, j, count, side, h)) {
                    return false;
                }
                any = true;
            }
        }
    }
    return any && !ClearRecursIn(rows, rows.twoBeforeCentre, rule, i) &&
           !ClearRecursIn(rows, rows.twoAfterCentre, rule, i);
}

template <class Sample> Sample Clamped(int c, int lo, int hi) {
    return Sample(c < lo ? lo : c > hi ? hi : c);
}

// Sample j of a unit that fired: clamped into its near neighbours' envelope, or in the
// temporal repair into that of the frames before and after.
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
bool TemporalMark(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    return TemporalHeight(rows, rule, i, count) >= rule.temporalHeight;
}

// Whether sample i's unit lies on a run of kTemporalRun units that the temporal repair marks.
template <class Sample>
bool TemporalFires(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    if (!TemporalMark(rows, rule, i, count)) {
        return false;
    }
    const int runLength = kTemporalRun;
    int run = 1;
    for (int k = 1; k < runLength; ++k) {
        const int j = i - k * rule.step;
        if (j < 0 || !TemporalMark(rows, rule, j, count)) {
            break;
        }
        ++run;
    }
    for (int k = 1; k < runLength; ++k) {
        const int j = i + k * rule.step;
        if (j >= count || !TemporalMark(rows, rule, j, count)) {
            break;
        }
        ++run;
    }
    return run >= runLength;
}

// Where the frames around clearly repair the unit (ClearMark), they do; then the spatial rule:
// where it fires, its clamp into the rows above and below is closer than the frames around,
// which a moving picture shifts; the temporal repair takes what it leaves.
template <class Sample>
Verdict UnitVerdict(const RowSources<Sample> &rows, const RepairRule &rule, int i, int count) {
    if (ClearMark(rows, rule, i, count)) {
        return Verdict::Temporal;
    }
    for (const Side side : {Side::Above, Side::Below}) {
        const int height = Height(rows, rule, i, side);
        if (height > 0 && Fires(rows, rule, i, count, side, height)) {
            return Verdict::Spatial;
        }
    }
    return TemporalFires(rows, rule, i, count) ? Verdict::Temporal : Verdict::Keep;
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
           (IsImpulse(rows, rule, i, count, down) ? 8 : 0) |
           (up > 0 && HoldsPicture(rows, rule, i, Side::Above, up) ? 16 : 0) |
           (down > 0 && HoldsPicture(rows, rule, i, Side::Below, down) ? 32 : 0);
}

} // namespace

int RepairBits(const ByteRows &rows, const RepairRule &rule, int i, int count) {
    return Bits(rows, rule, i, count);
}

int RepairBits(const WordRows &rows, const RepairRule &rule, int i, int count) {
    return Bits(rows, rule, i, count);
}

bool TemporalMarkAt(const ByteRows &rows, const RepairRule &rule, int i, int count) {
    return TemporalMark(rows, rule, i, count);
}

bool TemporalMarkAt(const WordRows &rows, const RepairRule &rule, int i, int count) {
    return TemporalMark(rows, rule, i, count);
}

bool ClearMarkAt(const ByteRows &rows, const RepairRule &rule, int i, int count) {
    return ClearMark(rows, rule, i, count);
}

bool ClearMarkAt(const WordRows &rows, const RepairRule &rule, int i, int count) {
    return ClearMark(rows, rule, i, count);
}

void InitPlainRepairKernels(KernelSet &set) {
    set.byteRepair = PlainByteRepairRow;
    set.wordRepair = PlainWordRepairRow;
}

} // namespace torvane::kernels
