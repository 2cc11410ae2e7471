#pragma once
// Byte positions of the channels inside one 32-bit frame pixel, as they lie in memory.
#include <cstdint>

constexpr int kBlueByte = 0;
constexpr int kGreenByte = 1;
constexpr int kRedByte = 2;
constexpr int kAlphaByte = 3; // copied, never filtered

// One channel sample of the pixel at `pixel`; byte access keeps this free of aliasing rules.
template <int ChannelByte> inline uint8_t ChannelSample(const uint32_t *pixel) {
    return reinterpret_cast<const uint8_t *>(pixel)[ChannelByte];
}

template <int ChannelByte> inline void SetChannelSample(uint32_t *pixel, uint8_t value) {
    reinterpret_cast<uint8_t *>(pixel)[ChannelByte] = value;
}
