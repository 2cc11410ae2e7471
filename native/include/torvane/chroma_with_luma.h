#pragma once
// The repair mode on YUV pictures, whose planes the filter takes one at a time: tape dropouts
// and line noise hit the luma and the chroma of a place together, so a change in chroma
// alone, where luma stays as it was, is no repair but harm (a band of another hue on a clean
// picture, as between two edges where only chroma stands out). After a frame's luma and a
// chroma plane are filtered, KeepChromaWithLuma decides each changed chroma sample with the
// luma at its place: where a luma sample there changed, the chroma keeps its change; where
// none did but one stands out of the luma rows above and below it by minHeight or more
// (damage that shows little in luma, too little for the luma's own rule), those luma samples
// are clamped into the range of those rows and the chroma keeps its change; everywhere else
// the chroma goes back to its value before the filter. So chroma never changes alone. The band
// modes, the module's rule, do not take it.
#include <cstddef>

namespace torvane {

// Samples as in PlaneFrame: uint8_t for bitDepth 8, native-endian uint16_t for 9 to 16;
// strides in bytes, either sign. The luma plane as it went into the filter and as it came
// out (written where a luma sample is repaired with its chroma). fieldRows: 2 where the frame
// was filtered by field (the rows above and below a row are its field's), else 1; minHeight
// in the plane's units, at least 1 (the repair mode's minimum height, scaled).
struct LumaChange {
    const void *before;
    ptrdiff_t beforeStride;
    void *after;
    ptrdiff_t afterStride;
    int width, height, bitDepth;
    int fieldRows = 1;
    int minHeight = 3;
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
// samples, shifts outside 0 to 4, interleave other than 1 or 2, fieldRows other than 1 or 2
// or minHeight below 1.
bool KeepChromaWithLuma(const LumaChange &luma, const ChromaChange &chroma);

} // namespace torvane
