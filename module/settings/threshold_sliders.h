#pragma once
// Which slider edits which byte of the record, and where it shows its value.
#include "noise_settings.h"
#include "setup_dialog_ids.h"

#include <cstdint>

struct ThresholdSlider {
    int sliderId;
    int valueLabelId;
    uint8_t NoiseSettings::*threshold;
    uint8_t NoiseSettings::*saved;
    uint8_t resetPosition;
};

// Red, green, blue: the order of every handler.
constexpr ThresholdSlider kThresholdSliders[] = {
    {VT_IDC_RED_SLIDER, VT_IDC_RED_VALUE, &NoiseSettings::redThreshold, &NoiseSettings::savedRed,
     kDefaultRedThreshold},
    {VT_IDC_GREEN_SLIDER, VT_IDC_GREEN_VALUE, &NoiseSettings::greenThreshold,
     &NoiseSettings::savedGreen, kDefaultGreenThreshold},
    {VT_IDC_BLUE_SLIDER, VT_IDC_BLUE_VALUE, &NoiseSettings::blueThreshold,
     &NoiseSettings::savedBlue, kDefaultBlueThreshold},
};

constexpr int kSliderTickFrequency = 4;
constexpr int kSliderMinimum = 0;
constexpr int kSliderMaximum = 127;
constexpr int kSliderThumbLength = 18;
