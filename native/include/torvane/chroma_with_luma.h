#pragma once
// The repair mode on YUV pictures, whose planes the filter takes one at a time: tape dropouts
// and line noise hit the luma and the chroma of a place together, so a change in chroma
// alone, where luma stays as it was, is no repair but harm (a band of another hue on a clean
// picture, as between two edges where only chroma stands out). After a frame's luma and a
// chroma plane are filtered, KeepChromaWithLuma sets every chroma sample back to its value
// before the filter where no luma sample at its place changed. The band modes, the module's
// rule, do not take it.
#include <cstddef>

namespace torvane {

// Samples as in PlaneFrame: uint8_t for bitDepth 8, native-endian uint16_t for 9 to 16;
// strides in bytes, either sign. The luma plane as it went into the filter and as it came
// out, read only.
struct LumaChange {
    const void *before;
    ptrdiff_t beforeStride;
    const void *after;
    ptrdiff_t afterStride;
    int width, height, bitDepth;
};

// A chroma plane as it went in, and as it came out, to be corrected in place. Its place in
// the picture: chroma column x covers luma columns (x / interleave) << shiftX and the
// 2^shiftX - 1 after them, chroma row y luma rows y << shiftY and the 2^shiftY - 1 after them
// (those in the luma plane); interleave 2 for a plane of Cb and Cr pairs.
struct ChromaChange {
    const void *before;
    ptrdiff_t beforeStride;
    void *after;
    ptrdiff_t afterStride;
    int width, height, bitDepth;
    int shiftX = 0, shiftY = 0;
    int interleave = 1;
};

// False, writing nothing, for planes it cannot take: a null pointer with a non-empty plane,
// a negative size, a stride below a row, a bit depth outside 8 to 16, misaligned 16-bit
// samples, shifts outside 0 to 4 or interleave other than 1 or 2.
bool KeepChromaWithLuma(const LumaChange &luma, const ChromaChange &chroma);

} // namespace torvane
