#include "repair_rule.h"

namespace torvane::kernels {
namespace {

int Clamp(int value, int lo, int hi) {
    return value < lo ? lo : value > hi ? hi : value;
}

} // namespace

RepairRule MakeRepairRule(const RepairSettings &settings, int bitDepth,
                          const uint8_t (&writable)[4], int step) {
    const int scale = bitDepth - 8;
    RepairRule rule{};
    for (int position = 0; position < 4; ++position) {
        rule.writable[position] = writable[position];
    }
    rule.step = step;
    rule.minHeight = uint16_t(Clamp(settings.minHeight, 1, 255) << scale);
    rule.impulseHeight = uint16_t(Clamp(settings.impulseHeight, 1, 255) << scale);
    rule.edgeStep = uint16_t(kEdgeStep << scale);
    rule.runLength = Clamp(settings.runLength, 1, kMaxRunLength);
    rule.wholePixels = settings.wholePixels && step == 4;
    rule.temporalAgree = uint16_t(kTemporalAgree << scale);
    rule.temporalHeight = uint16_t(kTemporalHeight << scale);
    rule.temporalSecond = uint16_t(kTemporalHeight << scale >> 1);
    rule.maxValue = uint16_t((1 << bitDepth) - 1);
    return rule;
}

} // namespace torvane::kernels
