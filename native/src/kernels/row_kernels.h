#pragma once
// The kernels' interface: each filters one tested row (1 to height - 2) of a frame of at
// least four rows into its destination row, copying the samples that do not fire. The
// frame walk (row_walk.h) finds the rows they read. Only plain data and declarations live
// here: this header is also built with SIMD flags, so it must not emit code of its own.
#include <cstddef>
#include <cstdint>

namespace torvane::kernels {

// The source rows one tested row reads: its five neighbours (clamped at the frame's
// edges) and its window, windowRows rows from windowTop, stride bytes apart.
template <class Sample> struct RowSources {
    const Sample *farAbove, *nearAbove, *centre, *nearBelow, *farBelow;
    const Sample *windowTop;
    ptrdiff_t stride;
    int windowRows;
    // The repair mode's temporal repair: the same five rows of the frames before and after;
    // all null without those frames.
    const Sample *previousFarAbove = nullptr, *previousAbove = nullptr,
                 *previousCentre = nullptr, *previousBelow = nullptr, *previousFarBelow = nullptr;
    const Sample *nextFarAbove = nullptr, *nextAbove = nullptr, *nextCentre = nullptr,
                 *nextBelow = nullptr, *nextFarBelow = nullptr;
    // The tested row of the frames two before and two after, each null where not given (and
    // both without the frames before and after).
    const Sample *twoBeforeCentre = nullptr, *twoAfterCentre = nullptr;
    // The rows three above and three below, clamped to the frame like the far rows (the
    // repair mode's spatial rule); where null, the far rows stand for them.
    const Sample *thirdAbove = nullptr, *thirdBelow = nullptr;
};
using ByteRows = RowSources<uint8_t>;
using WordRows = RowSources<uint16_t>;

// Byte i of a byte row has threshold threshold[i % 4] and is filtered only where
// writable[i % 4] is 0xFF (0: copied). Packed pixels give four positions; an 8-bit plane
// the same value four times.
struct BytePattern {
    uint8_t threshold[4];
    uint8_t writable[4];
};

// A 16-bit plane's threshold and largest sample value (2^depth - 1), threshold <= maxValue.
struct WordBand {
    uint16_t threshold;
    uint16_t maxValue;
};

// The repair mode's rule (RepairSettings in native_filter.h) in the frame's own units.
// step: samples from one pixel's sample to the same channel's in the next pixel (4 for
// packed pixels, 1 for planes). Heights at least 1; runLength 1 to kMaxRunLength; edgeStep
// is kEdgeStep in those units.
struct RepairRule {
    uint8_t writable[4]; // as in BytePattern; all 0xFF for 16-bit planes
    int step;
    uint16_t minHeight;
    uint16_t impulseHeight;
    uint16_t edgeStep;
    int runLength;
    // Packed pixels (step 4) only: a pixel's writable bytes are one unit.
    bool wholePixels;
    // The temporal repair's levels: kTemporalAgree and kTemporalHeight in these units, and how
    // far the second row of a two-row streak must stand out: half that height, at least 1.
    uint16_t temporalAgree;
    uint16_t temporalHeight;
    uint16_t temporalSecond;
    uint16_t maxValue; // the largest sample value, 2^bitDepth - 1
};
constexpr int kMaxRunLength = 16;


// The rule's fixed parts. A unit whose near neighbours differ by kEdgeStep 8-bit levels or
// more, and by 1 / kEdgeFactor of its height or more, sits on an edge of the picture and does
// not stand out. An impulse's calm rows are the two above and the two below it, each over its
// column and kCalmReach columns to either side; they are calm when kCalmFactor times the
// largest range of one of them is below its height.
constexpr int kEdgeStep = 24;
constexpr int kEdgeFactor = 2;
constexpr int kCalmReach = 4;
constexpr int kCalmFactor = 4;
// A sample beside a streak: a near neighbour stands out of the row beyond it and of the
// sample, the other way, by kBesideFactor times the sample's height or more.
constexpr int kBesideFactor = 4;
// The temporal repair: the frames before and after agree at a sample where they differ by
// kTemporalAgree 8-bit levels or less, and a row agrees with theirs where it does with both,
// at the sample and one pixel to either side; a unit is marked where it stands
// kTemporalHeight levels or more out of both, and repaired from them on a run of
// kTemporalRun marked units. The run keeps a small thing that moves, which only the current
// frame shows where it is. A unit none of whose samples differs by more than kTemporalAgree
// from the frame two before, or none from the frame two after, recurs and is not marked: a
// picture's element that alternates from frame to frame, not damage of one frame.
constexpr int kTemporalAgree = 12;
constexpr int kTemporalHeight = 24;
constexpr int kTemporalRun = 3;
// Where the picture is still, the frames around clearly repair a unit that stands out of them
// by minHeight or more where the largest difference of the rows around it with the frames
// around is a kClearFactor-th of kTemporalAgree or less, and kClearFactor times it below that
// height: alone, before the spatial rule.
constexpr int kClearFactor = 4;

// count samples from index 0; out is the destination row.
using ByteRowKernel = void (*)(const ByteRows &rows, const BytePattern &pattern, int count,
                               uint8_t *out);
using WordRowKernel = void (*)(const WordRows &rows, WordBand band, int count, uint16_t *out);
using ByteRepairKernel = void (*)(const ByteRows &rows, const RepairRule &rule, int count,
                                  uint8_t *out);
using WordRepairKernel = void (*)(const WordRows &rows, const RepairRule &rule, int count,
                                  uint16_t *out);

// The band kernels, indexed by int(torvane::Mode): 0 open band, 1 closed band; the repair
// mode has kernels of its own.
constexpr int kModeCount = 2;
constexpr int kOpenBand = 0;
constexpr int kClosedBand = 1;

struct KernelSet {
    ByteRowKernel byteRow[kModeCount];
    WordRowKernel wordRow[kModeCount];
    ByteRepairKernel byteRepair;
    WordRepairKernel wordRepair;
};

// The band modes' plain reference on samples first to end - 1 of a row (of count samples);
// the SIMD kernels do their rows' last samples with it.
void PlainByteSamples(int band, const ByteRows &rows, const BytePattern &pattern, int first,
                      int end, uint8_t *out);
void PlainWordSamples(int band, const WordRows &rows, WordBand wordBand, int first, int end,
                      uint16_t *out);
// The repair tests of sample i of a tested row of count samples, as the plain reference
// makes them: bit 0 its height above its neighbours is at least minHeight, bit 1 below;
// bit 2 it is an impulse above them, bit 3 below; bit 4 its unit, standing out above them,
// holds picture (between two dropouts, or a channel kept as a line: it does not fire that
// way), bit 5 below. For the SIMD kernels' samples at the ends of a row.
int RepairBits(const ByteRows &rows, const RepairRule &rule, int i, int count);
int RepairBits(const WordRows &rows, const RepairRule &rule, int i, int count);
// Whether the temporal repair marks sample i's unit, as the plain reference tests it (false
// without the frames before and after).
bool TemporalMarkAt(const ByteRows &rows, const RepairRule &rule, int i, int count);
bool TemporalMarkAt(const WordRows &rows, const RepairRule &rule, int i, int count);
// Whether the frames around clearly repair sample i's unit, before the spatial rule, as the
// plain reference tests it (false without the frames before and after).
bool ClearMarkAt(const ByteRows &rows, const RepairRule &rule, int i, int count);
bool ClearMarkAt(const WordRows &rows, const RepairRule &rule, int i, int count);

// The init ladder's steps (kernel_select.cpp lists the slots each must fill): each
// replaces the kernels its level does faster.
void InitPlainKernels(KernelSet &set);
void InitPlainRepairKernels(KernelSet &set);
void InitSse2Kernels(KernelSet &set);
void InitAvx2Kernels(KernelSet &set);

} // namespace torvane::kernels
