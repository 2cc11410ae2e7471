#pragma once
// Runs either frame pass on a test frame into a destination prefilled with a pattern that
// the pass's copy must overwrite everywhere.
#include "module/engine/frame_pass.h"
#include "support/test_frame.h"

// thresholds in pixel byte order: blue, green, red.
inline TestFrame RunPass(FramePass pass, const TestFrame &src, const int (&thresholds)[3]) {
    TestFrame dst(src.width, src.height, src.stride);
    // A pattern the pass must overwrite everywhere by its copy.
    for (uint32_t &p : dst.pixels) {
        p = 0xDEADBEEF;
    }
    pass(int16_t(thresholds[2]), int16_t(thresholds[1]), int16_t(thresholds[0]), src.pixels.data(),
         dst.pixels.data(), src.width, src.height, src.stride);
    return dst;
}

struct NamedPass {
    const char *name;
    FramePass pass;
};
inline const NamedPass kPasses[] = {{"portable", FilterFramePortable}, {"mmx", FilterFrameMmx}};
