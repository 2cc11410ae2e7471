#pragma once
// The two processor queries behind AskProcessor, issued directly as instructions.
#include <cstdint>

constexpr uint32_t kEflagsIdBit = 0x200000; // writable only where CPUID exists

// Inverts the ID bit of EFLAGS, reads it back, and restores the flags as they were.
bool IdFlagToggles();

// EDX of CPUID leaf 1, asked directly (no leaf 0 first). Only valid where IdFlagToggles().
uint32_t CpuidLeaf1Edx();
