#pragma once
// The repair mode's motion-compensated step, after the kernels have filtered a frame's rows:
// a streak two rows high that the kernels left as it was, on a picture that moves between the
// frames before and after, is taken from those frames along the picture's motion.
//
// A unit (a sample, or on packed pixels with wholePixels a pixel) of a tested row is a
// candidate where the kernels did not change it and, at one of its writable samples, both
// rows of a two-row streak through it (the row above and this one, or this one and the row
// below) stand out of the current frame's rows just above and below the streak on the same
// side, by two thirds of the temporal repair's height; on a run of kCandidateRun such units.
// For each kMotionSegment units of the row with a candidate, the motion is found by a block
// search between the frames before and after: a block of the frame before at -v and of the
// frame after at +v (whole samples, up to kMotionReachX pixels across and kMotionReachY rows
// up or down), the segment and kMotionBlockMargin units to either side, over the streak's two
// rows and the current frame's rows just above and below it, those two matched against the
// current frame as well; the current frame's streak rows are left out. The vector of least
// cost wins, the shorter one on a tie. None is taken where the frame before or the frame
// after shows the current frame's streak with its rows around, within the temporal repair's
// agreement, at one place within reach: a moving line of the picture, or tape's damage
// repeated at the same rows, is not damage of this frame alone.
//
// A candidate unit is repaired from the moved pair only where, at each of its writable
// samples, the pair agrees with each other at the tested row and with the current frame's
// rows just above and below the streak; the unit stands out of the pair by the temporal
// repair's height; the pair's mean fits the current frame's rows around (it does not
// leave their envelope on the other side by more than the sample stands out on its own); the
// unit does not recur in the frames two away (at its place or along twice the motion); and it
// lies on a run of kMotionRun such units. A sample out of the pair's range then takes the
// pair's rounded mean; one inside it keeps its value.
//
// Plain C++ at every kernel level: the same bytes for every level and thread count, since a
// row's result depends on the source frames and on that row's kernel output only. No memory
// is allocated: a row is done in chunks on the stack.
#include "frame/sample_frame.h"
#include "kernels/row_kernels.h"

namespace torvane::motion {

constexpr int kMotionReachX = 8;      // pixels (steps of the rule) to either side
constexpr int kMotionReachY = 4;      // rows up and down
constexpr int kMotionSegment = 8;     // units that share one search
constexpr int kMotionBlockMargin = 2; // units of the block to either side of its segment
constexpr int kMotionRun = 8;         // marked units side by side that a repair needs
constexpr int kCandidateRun = 8;      // units side by side whose rows look like the streak

// Whether the step runs on this frame: the repair mode with the frames before and after.
inline bool HasMotionSources(const SampleFrame &frame) {
    return frame.previous != nullptr && frame.next != nullptr;
}

// Rows firstRow to endRow - 1 of the destination, which the kernels have written from the
// source. Rows 0 and height - 1, and frames of fewer than four rows, stay as they are.
void RepairMovedStreaks(const SampleFrame &frame, const kernels::RepairRule &rule, int firstRow,
                        int endRow);

} // namespace torvane::motion
