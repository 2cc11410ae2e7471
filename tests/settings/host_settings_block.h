#pragma once
// A settings block as the host hands it out: a handle (pointer to the host's pointer)
// to an 8-byte block on the heap. The host may move the block between calls.
#include "module/settings/record/noise_settings.h"

#include <array>
#include <cstdint>

using RecordBytes = std::array<uint8_t, 8>;

class HostSettingsBlock {
  public:
    explicit HostSettingsBlock(const RecordBytes &bytes);
    ~HostSettingsBlock();
    HostSettingsBlock(const HostSettingsBlock &) = delete;
    HostSettingsBlock &operator=(const HostSettingsBlock &) = delete;

    NoiseSettingsHandle Handle() { return &block_; }
    RecordBytes Bytes() const;
    void SetBytes(const RecordBytes &bytes);

    // Copies the block to a fresh allocation and fills the old one with 0xCC; the old
    // one stays allocated (and is returned) so that stale use shows instead of crashing.
    const uint8_t *Move();

  private:
    NoiseSettings *block_;
    uint8_t *retired_ = nullptr;
};

// Thresholds in the order red, green, blue, as a user reads them.
struct Thresholds {
    uint8_t red, green, blue;
    bool operator==(const Thresholds &other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

Thresholds ThresholdsOf(const RecordBytes &bytes);
