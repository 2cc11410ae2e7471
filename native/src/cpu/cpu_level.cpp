#include "cpu_level.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace torvane::cpu {
namespace {

unsigned ReadProcessorFlags() {
    unsigned flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return 0;
    }
    if (edx & bit_SSE2) {
        flags |= kCpuFlagSse2;
    }
    // AVX2 needs the processor's AVX and AVX2 and an operating system that saves the
    // XMM and YMM state (XCR0 bits 1 and 2).
    if ((ecx & bit_OSXSAVE) && (ecx & bit_AVX)) {
        uint32_t xcr0Low = 0, xcr0High = 0;
        __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        if ((xcr0Low & 6u) == 6u && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) &&
            (ebx & bit_AVX2)) {
            flags |= kCpuFlagAvx2;
        }
    }
#endif
    return flags;
}

} // namespace

unsigned ProcessorFlags() {
    static const unsigned flags = ReadProcessorFlags();
    return flags;
}

CpuLevel HighestLevel(unsigned flags) {
#if defined(TORVANE_X86_SIMD)
    if ((flags & kCpuFlagAvx2) && (flags & kCpuFlagSse2)) {
        return CpuLevel::Avx2;
    }
    if (flags & kCpuFlagSse2) {
        return CpuLevel::Sse2;
    }
#else
    (void)flags;
#endif
    return CpuLevel::Plain;
}

bool ParseCpuLevel(const char *text, CpuLevel &level) {
    if (text == nullptr) {
        return false;
    }
    for (const CpuLevel candidate : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
        if (std::strcmp(text, CpuLevelName(candidate)) == 0) {
            level = candidate;
            return true;
        }
    }
    return false;
}

CpuLevel CappedLevel(CpuLevel detected, const char *cap) {
    CpuLevel named = detected;
    return ParseCpuLevel(cap, named) ? LowerLevel(detected, named) : detected;
}

} // namespace torvane::cpu

namespace torvane {

CpuLevel DetectedCpuLevel() {
    return cpu::CappedLevel(cpu::HighestLevel(cpu::ProcessorFlags()), std::getenv("TORVANE_CPU"));
}

const char *CpuLevelName(CpuLevel level) {
    switch (level) {
    case CpuLevel::Plain:
        return "plain";
    case CpuLevel::Sse2:
        return "sse2";
    case CpuLevel::Avx2:
        return "avx2";
    }
    return "?";
}

} // namespace torvane
