#include "kernel_select.h"

namespace torvane::kernels {
namespace {

void InitPlainLevel(KernelSet &set) {
    InitPlainKernels(set);
    InitPlainRepairKernels(set);
}

constexpr LadderStep kSteps[] = {
    {CpuLevel::Plain, InitPlainLevel, kAllSlots},
#if defined(TORVANE_X86_SIMD)
    {CpuLevel::Sse2, InitSse2Kernels, kAllSlots},
    {CpuLevel::Avx2, InitAvx2Kernels, kAllSlots},
#endif
};

} // namespace

Ladder KernelLadder() {
    return {kSteps, int(sizeof kSteps / sizeof kSteps[0])};
}

KernelSet SelectKernels(CpuLevel level) {
    KernelSet set{};
    for (const LadderStep &step : kSteps) {
        if (step.level <= level) {
            step.init(set);
        }
    }
    return set;
}

} // namespace torvane::kernels
