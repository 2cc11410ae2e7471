#pragma once
// The registry values, in the order every read and write walks them, each paired with
// the record byte it holds.
#include "noise_settings.h"

#include <cstdint>

struct StoredThreshold {
    const char *valueName;
    uint8_t NoiseSettings::*threshold;
};

constexpr StoredThreshold kStoredThresholds[] = {
    {"Red", &NoiseSettings::redThreshold},     // byte 2
    {"Green", &NoiseSettings::greenThreshold}, // byte 1
    {"Blue", &NoiseSettings::blueThreshold},   // byte 0
};
