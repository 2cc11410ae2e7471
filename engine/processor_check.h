#pragma once
#include <cstdint>

// Stores 0 in *flag, then 1 when the processor has CPUID and leaf 1 reports MMX.
void DetectMmx(int32_t *flag);
