#include "change_painting.h"

#include <cstring>

namespace torvane::obs_filter {

namespace {

// The painted value of a sample of `role`: full or neutral in valueBits at the top of
// bitDepth; the sample's own value when it is never painted.
bool PaintValue(const FramePart &part, SampleRole role, unsigned &value) {
    const int shift = part.bitDepth - part.valueBits;
    switch (role) {
    case SampleRole::Untouched:
        return false;
    case SampleRole::Cb:
    case SampleRole::Cr:
        value = 1u << (part.bitDepth - 1);
        return true;
    default:
        value = ((1u << part.valueBits) - 1) << shift;
        return true;
    }
}

void PaintBytes(const FramePart &part, const RowsView &view) {
    unsigned paint[4] = {};
    bool painted[4];
    for (int b = 0; b < 4; ++b) {
        painted[b] = PaintValue(part, part.roles[b], paint[b]);
    }
    for (int y = 0; y < view.rows; ++y) {
        const uint8_t *before = view.before + y * view.beforeStride;
        uint8_t *after = view.after + y * view.afterStride;
        for (int x = 0; x < view.rowBytes; ++x) {
            if (after[x] != before[x] && painted[x % 4]) {
                after[x] = uint8_t(paint[x % 4]);
            }
        }
    }
}

void PaintWords16(const FramePart &part, const RowsView &view) {
    unsigned paint = 0;
    if (!PaintValue(part, part.roles[0], paint)) {
        return;
    }
    const uint16_t value = uint16_t(paint);
    for (int y = 0; y < view.rows; ++y) {
        const uint8_t *before = view.before + y * view.beforeStride;
        uint8_t *after = view.after + y * view.afterStride;
        for (int x = 0; x + 1 < view.rowBytes; x += 2) {
            if (std::memcmp(after + x, before + x, 2) != 0) {
                std::memcpy(after + x, &value, 2);
            }
        }
    }
}

} // namespace

void PaintChanges(const FramePart &part, const RowsView &view) {
    if (part.bitDepth > 8) {
        PaintWords16(part, view);
    } else {
        PaintBytes(part, view);
    }
}

} // namespace torvane::obs_filter
