#pragma once
// The repair of an interlaced frame (RepairSettings::interlaced): the frame repaired whole and
// repaired field by field, and per unit the result both views agree on. The whole frame's
// result is the default; the by-field repair of a unit the whole frame kept is taken where the
// unit is plainly damage in the whole frame too: it stands out of the other field's rows next
// to it, on the side the by-field repair moves it from, by the minimum height or more.
#include "sample_frame.h"

#include <cstdint>

namespace torvane {

// The units of rows firstRow to endRow - 1 of frame, whose destination holds the whole
// frame's repair, are chosen in place; byField holds the by-field repair (rows stride apart,
// as the frame's rows). step 4 for packed pixels, 1 for a plane; writable per byte position
// as in the repair rule; wholePixels: a pixel's writable bytes are one unit. minHeight in the
// samples' units.
struct FieldsAgreeRule {
    const unsigned char *byField;
    ptrdiff_t byFieldStride;
    int step;
    uint8_t writable[4];
    bool wholePixels;
    int minHeight;
};

void ChooseByFieldsAgree(const SampleFrame &frame, const FieldsAgreeRule &rule, int firstRow,
                         int endRow);

} // namespace torvane
