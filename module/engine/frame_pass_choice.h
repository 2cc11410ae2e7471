#pragma once
// Which frame pass runs: decided once, from what the processor reports and which passes
// the caller allows. The portable pass is the fallback wherever the MMX one may not run.
#include "frame_pass.h"

#include <cstdint>

constexpr uint32_t kPortablePassAllowed = 1u << 0;
constexpr uint32_t kMmxPassAllowed = 1u << 1;
constexpr uint32_t kEveryPassAllowed = kPortablePassAllowed | kMmxPassAllowed;

// The MMX pass when the processor has MMX and the mask allows it, else the portable pass.
FramePass ChooseFramePass(bool processorHasMmx, uint32_t allowedPasses);
