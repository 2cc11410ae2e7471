#pragma once
// The repair of an interlaced frame (RepairSettings::interlaced): the frame repaired whole and
// repaired field by field, and per unit what both views agree on.
//
// - The whole frame's repair of a unit is taken where the unit is a streak in its own field
//   too: one field row high, or two with the field's row above or below it (a dropout
//   continued on the field's next line), standing out of the field's rows around by
//   kWholeShare / 4 of the repair's move and the minimum height. Combing, where a moving
//   picture makes every other row stand out, is no streak within a field and stays.
// - Where the by-field repair keeps that unit, the whole frame's values come from the other
//   field alone: they are taken only where that field's rows next to the unit are as in the
//   frames before and after (stillAgree), so the two fields show one picture, or for a move
//   of loneMove or more, a dropout, which they still come nearer than it.
// - The by-field repair is taken where the unit also stands out of the other field's rows
//   next to it, on the side the repair moves it from, by kFieldShare times the minimum height.
// - Where both are taken: the whole frame's, whose rows lie nearer, unless the picture is not
//   still there and the other field lies off the own field's rows, on both sides alike, by
//   fieldsDiffer or more (it moved between the fields): then the field's.
// - Everything else keeps its value.
#include "sample_frame.h"

#include <cstdint>

namespace torvane {

constexpr int kWholeShare = 2;
constexpr int kFieldShare = 4;
// In 8-bit levels, scaled by 2^(bitDepth - 8) on deeper planes.
constexpr int kLoneMove = 48;
constexpr int kStillAgree = 6;
constexpr int kFieldsDiffer = 8;

// byField holds the by-field repair (rows as far apart as the frame's destination rows are,
// at byFieldStride). step 4 for packed pixels, 1 for a plane; writable per byte position as
// in the repair rule; wholePixels: a pixel's writable bytes are one unit. Levels in the
// samples' units.
struct FieldsAgreeRule {
    const unsigned char *byField;
    ptrdiff_t byFieldStride;
    int step;
    uint8_t writable[4];
    bool wholePixels;
    int minHeight;
    int loneMove;
    int stillAgree;
    int fieldsDiffer;
};

// Chooses the units of rows firstRow to endRow - 1 in place: frame's destination holds the
// whole frame's repair; frame's source and its frames before and after are read.
void ChooseByFieldsAgree(const SampleFrame &frame, const FieldsAgreeRule &rule, int firstRow,
                         int endRow);

} // namespace torvane
