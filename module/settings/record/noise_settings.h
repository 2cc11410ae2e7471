#pragma once
// The 8-byte settings record of one filter instance, exactly as the host keeps it.
#include <cstddef>
#include <cstdint>

struct NoiseSettings {
    uint8_t blueThreshold;   // byte 0
    uint8_t greenThreshold;  // byte 1
    uint8_t redThreshold;    // byte 2
    uint8_t recordMarker[2]; // bytes 3-4: 16-bit little-endian 100, unaligned; read nowhere
    uint8_t savedBlue;       // bytes 5-7: thresholds as the setup dialog found them,
    uint8_t savedGreen;      // put back on Cancel
    uint8_t savedRed;
};

static_assert(sizeof(NoiseSettings) == 8, "the host keeps exactly eight bytes");
static_assert(offsetof(NoiseSettings, blueThreshold) == 0, "blue threshold at byte 0");
static_assert(offsetof(NoiseSettings, greenThreshold) == 1, "green threshold at byte 1");
static_assert(offsetof(NoiseSettings, redThreshold) == 2, "red threshold at byte 2");
static_assert(offsetof(NoiseSettings, recordMarker) == 3, "marker at bytes 3-4");
static_assert(offsetof(NoiseSettings, savedBlue) == 5, "saved blue at byte 5");
static_assert(offsetof(NoiseSettings, savedGreen) == 6, "saved green at byte 6");
static_assert(offsetof(NoiseSettings, savedRed) == 7, "saved red at byte 7");

// A handle: pointer to the host's pointer to the block. Always go through it at the
// moment of use; the host may move the block between calls.
using NoiseSettingsHandle = NoiseSettings **;

constexpr uint8_t kDefaultRedThreshold = 24;
constexpr uint8_t kDefaultGreenThreshold = 24;
constexpr uint8_t kDefaultBlueThreshold = 32;
constexpr uint16_t kRecordMarkerValue = 100;
