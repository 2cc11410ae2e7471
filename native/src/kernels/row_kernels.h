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

// count samples from index 0; out is the destination row.
using ByteRowKernel = void (*)(const ByteRows &rows, const BytePattern &pattern, int count,
                               uint8_t *out);
using WordRowKernel = void (*)(const WordRows &rows, WordBand band, int count, uint16_t *out);

// Indexed by int(torvane::Mode): 0 open band, 1 closed band.
constexpr int kModeCount = 2;
constexpr int kOpenBand = 0;
constexpr int kClosedBand = 1;

struct KernelSet {
    ByteRowKernel byteRow[kModeCount];
    WordRowKernel wordRow[kModeCount];
};

// The plain reference on samples first to end - 1 of a row; the SIMD kernels finish their
// rows' last samples with it.
void PlainByteSamples(int band, const ByteRows &rows, const BytePattern &pattern, int first,
                      int end, uint8_t *out);
void PlainWordSamples(int band, const WordRows &rows, WordBand wordBand, int first, int end,
                      uint16_t *out);

// The init ladder's steps: each replaces the kernels its level does faster.
void InitPlainKernels(KernelSet &set);
void InitSse2Kernels(KernelSet &set);
void InitAvx2Kernels(KernelSet &set);

} // namespace torvane::kernels
