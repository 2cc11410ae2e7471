#pragma once
#include <cstdint>

// What the processor says about itself: whether the ID flag of EFLAGS can be toggled
// (only then does CPUID exist) and, if so, EDX of CPUID leaf 1.
struct ProcessorAnswers {
    bool idFlagToggles;
    uint32_t cpuidLeaf1Edx; // 0 where there is no CPUID
};

constexpr uint32_t kCpuidEdxMmxBit = 0x800000;

// MMX exactly when CPUID exists and leaf 1 reports bit 23 of EDX.
constexpr bool ProcessorReportsMmx(ProcessorAnswers answers) {
    return answers.idFlagToggles && (answers.cpuidLeaf1Edx & kCpuidEdxMmxBit) != 0;
}

// Asks this processor; CPUID is issued only where the ID flag toggles.
ProcessorAnswers AskProcessor();

// Stores 0 in *flag, then 1 when the processor has CPUID and leaf 1 reports MMX.
void DetectMmx(int32_t *flag);
