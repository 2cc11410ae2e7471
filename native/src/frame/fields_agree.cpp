#include "fields_agree.h"

#include <algorithm>
#include <cstring>

namespace torvane {
namespace {

template <class Sample> const Sample *RowAt(const unsigned char *base, ptrdiff_t stride, int y) {
    return reinterpret_cast<const Sample *>(base + ptrdiff_t(y) * stride);
}

// How far a sample stands out of two rows on the side a repair moves it from: above the
// higher of them where the repair lowers it, below the lower where it raises it; 0 where the
// repair leaves it.
template <class Sample> int StandsOut(int centre, int repaired, Sample first, Sample second) {
    if (repaired < centre) {
        return centre - int(std::max(first, second));
    }
    if (repaired > centre) {
        return int(std::min(first, second)) - centre;
    }
    return 0;
}

// The rows one tested row y reads: the other field's next to it, its own field's next two on
// either side (repeated at the frame's edges), the other field's next to it in the frames
// before and after (null without them), and the two repairs.
template <class Sample> struct ChoiceRows {
    const Sample *above, *centre, *below;
    const Sample *fieldAbove, *fieldBelow, *fieldFarAbove, *fieldFarBelow;
    const Sample *previousAbove = nullptr, *previousBelow = nullptr;
    const Sample *nextAbove = nullptr, *nextBelow = nullptr;
    const Sample *byField;
    Sample *whole; // the destination row, the whole frame's repair, chosen in place
};

template <class Sample>
ChoiceRows<Sample> RowsOf(const SampleFrame &frame, const FieldsAgreeRule &rule, int y) {
    const int height = frame.height;
    const auto row = [&](int r) { return RowAt<Sample>(frame.source, frame.sourceStride, r); };
    const int up = y >= 2 ? y - 2 : y + 2;
    const int down = y + 2 < height ? y + 2 : y - 2;
    ChoiceRows<Sample> rows{row(y - 1),
                            row(y),
                            row(y + 1),
                            row(up),
                            row(down),
                            row(y >= 4 ? y - 4 : up),
                            row(y + 4 < height ? y + 4 : down),
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            RowAt<Sample>(rule.byField, rule.byFieldStride, y),
                            reinterpret_cast<Sample *>(frame.destination +
                                                       ptrdiff_t(y) * frame.destinationStride)};
    if (frame.previous != nullptr && frame.next != nullptr) {
        rows.previousAbove = RowAt<Sample>(frame.previous, frame.previousStride, y - 1);
        rows.previousBelow = RowAt<Sample>(frame.previous, frame.previousStride, y + 1);
        rows.nextAbove = RowAt<Sample>(frame.next, frame.nextStride, y - 1);
        rows.nextBelow = RowAt<Sample>(frame.next, frame.nextStride, y + 1);
    }
    return rows;
}

int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}

// What one unit's samples say, over its writable samples.
struct UnitEvidence {
    bool wholeStreak = false; // the whole frame's move, of a streak in the own field too
    bool wholeLarge = false;  // ... and by the lone move or more
    int fieldHeight = 0;      // how far the by-field repair's move stands out of the other field
    int fieldsDiffer = 0;     // how far the other field lies off the own field, on both sides alike
    bool still = false;       // the other field's rows as in the frames before and after
};

template <class Sample>
UnitEvidence EvidenceOf(const ChoiceRows<Sample> &rows, const FieldsAgreeRule &rule, int first,
                        int end) {
    UnitEvidence unit;
    unit.still = rows.previousAbove != nullptr;
    for (int i = first; i < end; ++i) {
        if (rule.writable[i % 4] == 0) {
            continue;
        }
        const int c = rows.centre[i], whole = rows.whole[i];
        const Sample up = rows.fieldAbove[i], down = rows.fieldBelow[i];
        // In its own field the sample is a streak one row high, or two with the field's row
        // above or below it, by the share of the whole frame's move.
        const int move = Distance(whole, c);
        const int enough = std::max(rule.minHeight, move * kWholeShare / 4);
        const bool oneRow = StandsOut(c, whole, up, down) >= enough;
        const bool pairBelow =
            std::min(StandsOut(c, whole, up, rows.fieldFarBelow[i]),
                     StandsOut(int(down), whole, up, rows.fieldFarBelow[i])) >= enough;
        const bool pairAbove =
            std::min(StandsOut(c, whole, rows.fieldFarAbove[i], down),
                     StandsOut(int(up), whole, rows.fieldFarAbove[i], down)) >= enough;
        const bool streak = move > 0 && (oneRow || pairBelow || pairAbove);
        unit.wholeStreak = unit.wholeStreak || streak;
        unit.wholeLarge = unit.wholeLarge || (streak && move >= rule.loneMove);
        unit.fieldHeight = std::max(
            unit.fieldHeight, StandsOut(c, int(rows.byField[i]), rows.above[i], rows.below[i]));
        const int upper = int(rows.above[i]) - int(up), lower = int(rows.below[i]) - int(down);
        if ((upper > 0) == (lower > 0)) {
            unit.fieldsDiffer =
                std::max(unit.fieldsDiffer, std::min(Distance(upper, 0), Distance(lower, 0)));
        }
        if (unit.still) {
            unit.still = Distance(rows.above[i], rows.previousAbove[i]) <= rule.stillAgree &&
                         Distance(rows.above[i], rows.nextAbove[i]) <= rule.stillAgree &&
                         Distance(rows.below[i], rows.previousBelow[i]) <= rule.stillAgree &&
                         Distance(rows.below[i], rows.nextBelow[i]) <= rule.stillAgree;
        }
    }
    return unit;
}

template <class Sample>
void ChooseRow(const SampleFrame &frame, const FieldsAgreeRule &rule, int y) {
    const ChoiceRows<Sample> rows = RowsOf<Sample>(frame, rule, y);
    const size_t rowBytes = size_t(frame.samplesPerRow) * sizeof(Sample);
    if (std::memcmp(rows.whole, rows.centre, rowBytes) == 0 &&
        std::memcmp(rows.byField, rows.centre, rowBytes) == 0) {
        return;
    }
    const int unitSamples = rule.wholePixels ? rule.step : 1;
    // Spans of 64 bytes, a whole number of units, that neither view changed are passed over.
    constexpr int kSpan = 64 / int(sizeof(Sample));
    for (int first = 0; first < frame.samplesPerRow; first += unitSamples) {
        if (first % kSpan == 0) {
            const size_t bytes =
                size_t(std::min(kSpan, frame.samplesPerRow - first)) * sizeof(Sample);
            if (std::memcmp(rows.whole + first, rows.centre + first, bytes) == 0 &&
                std::memcmp(rows.byField + first, rows.centre + first, bytes) == 0) {
                first += kSpan - unitSamples;
                continue;
            }
        }
        const int end = std::min(first + unitSamples, frame.samplesPerRow);
        bool wholeChanged = false, fieldChanged = false;
        for (int i = first; i < end; ++i) {
            wholeChanged = wholeChanged || rows.whole[i] != rows.centre[i];
            fieldChanged = fieldChanged || rows.byField[i] != rows.centre[i];
        }
        if (!wholeChanged && !fieldChanged) {
            continue; // neither view repairs it: most of a frame
        }
        const UnitEvidence unit = EvidenceOf(rows, rule, first, end);
        // The whole frame's repair alone, where the by-field one keeps the unit, takes the
        // other field's values: only where the fields show one picture (still), or for a
        // large move (a dropout, which those values still come nearer than it).
        const bool wholeOk =
            fieldChanged || unit.still ? unit.wholeStreak : unit.wholeLarge;
        const bool fieldOk = fieldChanged && unit.fieldHeight >= kFieldShare * rule.minHeight;
        const Sample *chosen = rows.centre;
        if (wholeOk && fieldOk) {
            chosen = !unit.still && unit.fieldsDiffer >= rule.fieldsDiffer ? rows.byField : rows.whole;
        } else if (wholeOk) {
            chosen = rows.whole;
        } else if (fieldOk) {
            chosen = rows.byField;
        }
        if (chosen != rows.whole) {
            std::memcpy(rows.whole + first, chosen + first, size_t(end - first) * sizeof(Sample));
        }
    }
}

} // namespace

void ChooseByFieldsAgree(const SampleFrame &frame, const FieldsAgreeRule &rule, int firstRow,
                         int endRow) {
    for (int y = std::max(firstRow, 1); y < std::min(endRow, frame.height - 1); ++y) {
        if (frame.sampleBytes == 1) {
            ChooseRow<uint8_t>(frame, rule, y);
        } else {
            ChooseRow<uint16_t>(frame, rule, y);
        }
    }
}

} // namespace torvane
