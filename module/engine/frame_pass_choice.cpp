#include "frame_pass_choice.h"

FramePass ChooseFramePass(bool processorHasMmx, uint32_t allowedPasses) {
    if (processorHasMmx && (allowedPasses & kMmxPassAllowed) != 0) {
        return FilterFrameMmx;
    }
    return FilterFramePortable;
}
