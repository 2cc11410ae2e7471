#include "kernel_select.h"

namespace torvane::kernels {

KernelSet SelectKernels(CpuLevel level) {
    KernelSet set{};
    InitPlainKernels(set);
    InitPlainRepairKernels(set);
#if defined(TORVANE_X86_SIMD)
    if (level >= CpuLevel::Sse2) {
        InitSse2Kernels(set);
    }
    if (level >= CpuLevel::Avx2) {
        InitAvx2Kernels(set);
    }
#else
    (void)level;
#endif
    return set;
}

} // namespace torvane::kernels
