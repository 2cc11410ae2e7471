#pragma once
// The native library's value types, for its API (native_filter.h) and its kernels alike: the
// modes, the kernel levels, the repair mode's settings.
namespace torvane {

enum class Mode { Open, Closed, Repair };

// The module's rule (what the module gives on every processor it meets): the mode of a
// NativeFilter made without one.
constexpr Mode kModuleMode = Mode::Open;
// The mode the programs made for tape damage start in when none is given: the frei0r
// plug-in, the OBS filter and torvane.
constexpr Mode kToolDefaultMode = Mode::Repair;

// Kernel levels, lowest first; a higher level runs only where the processor has it.
enum class CpuLevel { Plain, Sse2, Avx2 };

// The highest level this processor (and its operating system) runs, lowered by the
// environment variable TORVANE_CPU=plain|sse2|avx2 when that is set to a known name.
CpuLevel DetectedCpuLevel();

const char *CpuLevelName(CpuLevel level); // "plain", "sse2", "avx2"

// Mode::Repair's rule, for a sample c of rows 1 to height - 2 with a above it and b below:
// its height is how far c stands out of [min(a, b), max(a, b)] - 0 inside; 0 where c tops
// a ridge: where the column goes on falling (or climbing) beyond both a and b, to the rows
// two above and two below, by at least half that much, as across a line of the picture two
// or three rows wide; and 0 where c sits on an edge: where a and b differ by 24 levels or
// more and by at least a third of the height, as along the outline of lettering. A sample whose
// height is at least minHeight and that lies on a run of at least runLength samples of its
// row (same channel, adjacent pixels) that all stand out by at least minHeight on the same
// side - a streak - is clamped into [min(a, b), max(a, b)]; so is an impulse, run or not: a
// sample whose height is at least impulseHeight and more than six times the spread of the
// calm rows around it (the two rows above and the two below, over its column and four
// columns to either side, those in the row). Everything else keeps its value, and so does
// the undamaged row between two dropouts two rows high: where the two rows above and the two
// below sit at one level and the rows three above and three below are out of it on c's side
// by at least half the height (over a picture flat there, they are flat too). Heights and
// the edge's 24 levels are in 8-bit levels, scaled by 2^(bitDepth - 8) on deeper planes.
//
// The run keeps texture and grain, whose extremes are short; the calm rows an impulse
// needs keep strong extremes of busy, aliased or fine texture and of a fractal's chaos;
// minHeight keeps faint one-row detail; the edge test keeps the dark or light outline
// between a stroke and its background; a streak two rows high does not stand out of its
// neighbours' envelope and stays as it is. Real detail one row high and at least runLength
// samples long (a sharp thin line, nearly horizontal, away from edges), or a strong dot or
// short stroke on a calm background (a dash of thin lettering), looks like damage and is
// flattened too.
//
// On packed pixels with wholePixels set, a pixel's writable bytes are decided together, as
// one sample whose height is the highest of theirs, and a pixel that fires is repaired in
// all of them: a dropout hits a pixel, not one channel, and a repair must not change the hue
// of a pixel it leaves standing. A pixel one of whose channels does not stand out by those
// tests (a ridge, between streaks) though it lies as far out of its neighbours as the pixel's
// height or farther is left as it is: that channel is a thin line of the picture. Packed
// pixels whose bytes are not one pixel's channels (two pixels of 4:2:2 video in a word) need
// it off.
//
// With the frames before and after (NeighbourFrames), the frames around decide first where
// they clearly can: a unit that stands minHeight or more out of both, where the picture
// around it is still - the frames around agree with each other at it and, with the current
// frame, at the two rows above and the two below (a streak two rows high, each row out by
// twice minHeight or more: the rows beyond it), one pixel to either side too, within 3 levels
// and within a quarter of that height - and whose value of the frames around fits the current
// frame's rows around it, is clamped into their range, before the spatial rule (not where one
// of the frames around clips at black or white, nor on an edge that lies a row off theirs):
// one-row streaks faint or strong, impulses, dropouts over the whole width and two-row
// streaks on a still picture, whose texture the spatial rule's clamp would flatten. Then a
// temporal repair takes what the spatial rule leaves: a unit where those two agree with each other, that stands out of both with
// its neighbour above or below (a streak two rows high, the rows beyond it agreeing with the
// frames around), on a run of three such units, is clamped into the range of the frames
// around. That repairs two-row streaks where the picture is still; a moving picture, cuts,
// fades and flashes fail the agreement and keep the spatial rule's result
// (kernels/row_kernels.h holds the levels). Over those two frames alone an element of the
// picture that alternates from frame to frame (a blinking indicator, interlaced flicker, a
// flashing caption) looks like such a streak; the frames two before and two after tell it
// apart: a unit that agrees with one of them, at every sample (for the first test: within
// half of what each of its samples stands out), is the picture recurring and keeps its value,
// while damage of one frame does not recur. Tape that damages the same rows of the frames
// before and after (a crease, a clogged head) over a clean current frame gives a value that
// does not fit that frame's rows around, and the frame keeps its own.
//
// Where the picture moves, a streak two rows high that all of that leaves as it was is taken
// from the frames before and after along the picture's motion: a block search between them
// (the frame before at -v, the frame after at +v, up to 8 pixels across and 4 rows up or
// down), this frame's streak rows left out of the match, finds how the picture moved there; a
// unit out of the moved pair takes their mean only where the pair agrees with each other and
// with this frame's own rows just above and below the streak, where it stands 24 levels or
// more out of the pair, where neither of the frames around shows the streak nearby (a moving
// line of the picture, tape's damage repeated at the same rows), where it does not recur in
// the frames two away, and on a run of eight such units.
struct RepairSettings {
    int minHeight = 3;      // 1 to 255 (values outside are clamped)
    int runLength = 10;     // 1 to kMaxRepairRunLength (clamped); 1: no run needed
    int impulseHeight = 32; // 1 to 255 (clamped)
    bool wholePixels = true;
    // The frame is interlaced: two fields from two moments, the even rows and the odd (either
    // field first). The frame is then repaired whole and field by field (each field a frame
    // of its own, with the same field of the frames around), and each unit takes what the
    // views agree on: the whole frame's repair where the unit is a streak in its own field
    // too, one or two field rows high (so the other field's row between a dropout and its
    // continuation on the field's next line is the evidence, and combing stays), and where the
    // field's repair keeps it, only where the other field's rows there are as in the frames
    // around (the fields show one picture) or for a move of 48 levels or more; the field's
    // repair where the unit stands out of the other field's rows next to it, on the same side,
    // by four times minHeight; where both hold, the field's if the other field lies off the
    // own field's rows there by 8 levels or more on both sides alike and is not still (the
    // picture moved between the fields), the whole frame's if not. Everything else keeps its
    // value. Levels scale with the depth as above. It costs the by-field repair and the choice
    // beside the whole frame's.
    bool interlaced = false;
};

constexpr int kMaxRepairRunLength = 16;

} // namespace torvane
