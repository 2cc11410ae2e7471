#include "host_settings_block.h"

#include <windows.h>

#include <cstring>

namespace {

NoiseSettings *AllocateBlock() {
    return static_cast<NoiseSettings *>(HeapAlloc(GetProcessHeap(), 0, sizeof(NoiseSettings)));
}

} // namespace

HostSettingsBlock::HostSettingsBlock(const RecordBytes &bytes) : block_(AllocateBlock()) {
    SetBytes(bytes);
}

HostSettingsBlock::~HostSettingsBlock() {
    HeapFree(GetProcessHeap(), 0, block_);
    if (retired_ != nullptr) {
        HeapFree(GetProcessHeap(), 0, retired_);
    }
}

RecordBytes HostSettingsBlock::Bytes() const {
    RecordBytes bytes;
    std::memcpy(bytes.data(), block_, bytes.size());
    return bytes;
}

void HostSettingsBlock::SetBytes(const RecordBytes &bytes) {
    std::memcpy(block_, bytes.data(), bytes.size());
}

const uint8_t *HostSettingsBlock::Move() {
    NoiseSettings *moved = AllocateBlock();
    std::memcpy(moved, block_, sizeof(NoiseSettings));
    if (retired_ != nullptr) {
        HeapFree(GetProcessHeap(), 0, retired_);
    }
    retired_ = reinterpret_cast<uint8_t *>(block_);
    std::memset(retired_, 0xCC, sizeof(NoiseSettings));
    block_ = moved;
    return retired_;
}

Thresholds ThresholdsOf(const RecordBytes &bytes) {
    return {bytes[2], bytes[1], bytes[0]};
}
