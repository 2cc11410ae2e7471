#pragma once
// A frame as rows of samples, whatever their kind: packed pixels are rows of 4 * width
// bytes, planes rows of width samples of 1 or 2 bytes.
#include <cstddef>

namespace torvane {

struct SampleFrame {
    const unsigned char *source;
    ptrdiff_t sourceStride;
    unsigned char *destination;
    ptrdiff_t destinationStride;
    int samplesPerRow;
    int height;
    int sampleBytes;
    // The frames before and after, laid out as the source, for the repair mode's temporal
    // part; both null without them.
    const unsigned char *previous = nullptr;
    ptrdiff_t previousStride = 0;
    const unsigned char *next = nullptr;
    ptrdiff_t nextStride = 0;
    // The frames two before and two after, each optional, only beside those two.
    const unsigned char *twoBefore = nullptr;
    ptrdiff_t twoBeforeStride = 0;
    const unsigned char *twoAfter = nullptr;
    ptrdiff_t twoAfterStride = 0;
};

// Whether the filter can take the frame: sizes not negative; for a non-empty frame, both
// pointers set and aligned to the sample size, strides that fit a row and keep samples
// aligned, and source and destination apart.
bool IsUsableFrame(const SampleFrame &frame);

// Whether the frames around can be read beside it: the frames before and after both set, each
// aligned and with a stride that fits a row, apart from the destination, and so is either of
// the frames two away that is set; or none set.
bool AreUsableNeighbours(const SampleFrame &frame);

inline bool IsEmptyFrame(const SampleFrame &frame) {
    return frame.samplesPerRow == 0 || frame.height == 0;
}

} // namespace torvane
