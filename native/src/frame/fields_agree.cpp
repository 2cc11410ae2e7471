#include "fields_agree.h"

#include <algorithm>
#include <cstring>

namespace torvane {
namespace {

template <class Sample> const Sample *RowAt(const unsigned char *base, ptrdiff_t stride, int y) {
    return reinterpret_cast<const Sample *>(base + ptrdiff_t(y) * stride);
}

// How far a sample stands out of two rows, on the side a repair moves it from: of both
// (above the higher of them, or below the lower), or of one (the lower, or the higher).
struct Heights {
    int ofBoth, ofOne;
};
template <class Sample> Heights StandsOut(int centre, int repaired, Sample first, Sample second) {
    const int lo = std::min(first, second), hi = std::max(first, second);
    if (repaired < centre) {
        return {centre - hi, centre - lo};
    }
    if (repaired > centre) {
        return {lo - centre, hi - centre};
    }
    return {0, 0};
}

// A whole frame's repair is taken where the sample, in its own field, stands out of the rows
// around it by kWholeShare / 4 of the repair's move or more (and the minimum height); a
// by-field repair where the sample stands out of the other field's rows by kFieldShare times
// the minimum height. Where both are taken, the fields differ there when the other field's
// rows and the own field's next rows differ by kFieldsDiffer / 3 times the minimum height on
// the mean: the by-field repair then, the whole frame's otherwise.
constexpr int kWholeShare = 3;
constexpr int kFieldShare = 4;
constexpr int kFieldsDiffer = 8;

template <class Sample>
void ChooseRow(const SampleFrame &frame, const FieldsAgreeRule &rule, int y) {
    const int height = frame.height;
    const auto row = [&](int r) { return RowAt<Sample>(frame.source, frame.sourceStride, r); };
    // The other field's rows next to row y, and its own field's next rows (one of them twice
    // at the frame's edges).
    const Sample *above = row(y - 1), *centre = row(y), *below = row(y + 1);
    const Sample *fieldAbove = row(y >= 2 ? y - 2 : y + 2);
    const Sample *fieldBelow = row(y + 2 < height ? y + 2 : y - 2);
    const Sample *fieldFarAbove = row(y >= 4 ? y - 4 : y >= 2 ? y - 2 : y + 2);
    const Sample *fieldFarBelow = row(y + 4 < height ? y + 4 : y + 2 < height ? y + 2 : y - 2);
    const Sample *field = RowAt<Sample>(rule.byField, rule.byFieldStride, y);
    Sample *out =
        reinterpret_cast<Sample *>(frame.destination + ptrdiff_t(y) * frame.destinationStride);
    const size_t rowBytes = size_t(frame.samplesPerRow) * sizeof(Sample);
    if (std::memcmp(out, centre, rowBytes) == 0 && std::memcmp(field, centre, rowBytes) == 0) {
        return;
    }
    const int unit = rule.wholePixels ? rule.step : 1;
    for (int first = 0; first < frame.samplesPerRow; first += unit) {
        const int end = std::min(first + unit, frame.samplesPerRow);
        bool wholeChanged = false, fieldChanged = false;
        for (int i = first; i < end; ++i) {
            wholeChanged = wholeChanged || out[i] != centre[i];
            fieldChanged = fieldChanged || field[i] != centre[i];
        }
        if (!wholeChanged && !fieldChanged) {
            continue; // neither view repairs it: most of a frame
        }
        wholeChanged = fieldChanged = false;
        bool wholeAgreed = false;
        int fieldHeight = 0, motion = 0;
        for (int i = first; i < end; ++i) {
            if (rule.writable[i % 4] == 0) {
                continue;
            }
            const int c = centre[i];
            wholeChanged = wholeChanged || out[i] != c;
            fieldChanged = fieldChanged || field[i] != c;
            const int move = out[i] > c ? out[i] - c : c - out[i];
            // In its own field the sample is a streak one row high, or two with the field's
            // row above or below it.
            const int enough = std::max(rule.minHeight, move * kWholeShare / 4);
            const Sample up = fieldAbove[i], down = fieldBelow[i];
            const bool oneRow = StandsOut(c, out[i], up, down).ofBoth >= enough;
            const bool pairBelow =
                std::min(StandsOut(c, out[i], up, fieldFarBelow[i]).ofBoth,
                         StandsOut(int(down), out[i], up, fieldFarBelow[i]).ofBoth) >= enough;
            const bool pairAbove =
                std::min(StandsOut(c, out[i], fieldFarAbove[i], down).ofBoth,
                         StandsOut(int(up), out[i], fieldFarAbove[i], down).ofBoth) >= enough;
            wholeAgreed = wholeAgreed || (move > 0 && (oneRow || pairBelow || pairAbove));
            fieldHeight = std::max(fieldHeight, StandsOut(c, field[i], above[i], below[i]).ofBoth);
            const int between = int(above[i]) + int(below[i]) - int(fieldAbove[i]) - int(fieldBelow[i]);
            motion = std::max(motion, (between < 0 ? -between : between) / 2);
        }
        const bool wholeOk = wholeChanged && wholeAgreed;
        const bool fieldOk = fieldChanged && fieldHeight >= kFieldShare * rule.minHeight;
        const Sample *chosen = centre;
        if (wholeOk && fieldOk) {
            chosen = 3 * motion >= kFieldsDiffer * rule.minHeight ? field : out;
        } else if (wholeOk) {
            chosen = out;
        } else if (fieldOk) {
            chosen = field;
        }
        if (chosen != out) {
            std::memcpy(out + first, chosen + first, size_t(end - first) * sizeof(Sample));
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
