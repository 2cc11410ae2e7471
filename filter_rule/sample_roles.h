#pragma once
// What a sample of a frame is, and the threshold it takes: one per colour channel, in 8-bit
// levels (default_thresholds.h where none is given), scaled to the sample's depth.
#include "default_thresholds.h"

namespace torvane {

// Cb and Cr share the chroma default. Untouched: alpha or padding, copied and never filtered.
enum class SampleRole { Luma, Cb, Cr, Red, Green, Blue, Untouched };

// The 8-bit default threshold of a role; 0 for Untouched.
constexpr int DefaultThreshold(SampleRole role) {
    switch (role) {
    case SampleRole::Luma:
        return kDefaultLumaThreshold;
    case SampleRole::Cb:
    case SampleRole::Cr:
        return kDefaultChromaThreshold;
    case SampleRole::Red:
        return kDefaultRedThreshold;
    case SampleRole::Green:
        return kDefaultGreenThreshold;
    case SampleRole::Blue:
        return kDefaultBlueThreshold;
    case SampleRole::Untouched:
        break;
    }
    return 0;
}

// An 8-bit threshold (or height) in units of a bitDepth-bit sample (8 to 16): one step of
// 8 bits is 2^(bitDepth - 8) steps there.
constexpr int ScaledThreshold(int threshold8, int bitDepth) {
    return threshold8 << (bitDepth - 8);
}

} // namespace torvane
