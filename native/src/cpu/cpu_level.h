#pragma once
// Which kernel level runs: the processor's flags, read once, and the caps on them.
#include "torvane/filter_values.h"

namespace torvane::cpu {

enum CpuFlag : unsigned {
    kCpuFlagSse2 = 1u << 0,
    kCpuFlagAvx2 = 1u << 1, // with the operating system saving the YMM registers
};

// This processor's flags, from CPUID on first use (thread-safe), 0 elsewhere.
unsigned ProcessorFlags();

// The highest level the flags allow among the levels this build has kernels for.
CpuLevel HighestLevel(unsigned flags);

// "plain", "sse2" or "avx2" (exactly); false for anything else, level unchanged.
bool ParseCpuLevel(const char *text, CpuLevel &level);

// `detected` lowered to the level named by `cap` (TORVANE_CPU's value, may be null); an
// unknown or missing name leaves it as it is, a higher one never raises it.
CpuLevel CappedLevel(CpuLevel detected, const char *cap);

inline CpuLevel LowerLevel(CpuLevel a, CpuLevel b) {
    return a < b ? a : b;
}

} // namespace torvane::cpu
