/*
 * Tells whether the processor has CPUID and, where it does, reads the feature bits of leaf 1. The
 * flag test has to come first, because CPUID is an invalid instruction on a processor without it.
 */
#include "processor_check_x86.h"

bool IdFlagToggles() {
#if defined(__i386__)
    uint32_t original, toggled;
    // %0 keeps the flags as found and %1 receives what reads back after the inverted bit is
    // loaded; the last push and pop restore %0.
    __asm__ volatile("pushfl\n\t"
                     "popl %0\n\t"
                     "movl %0, %1\n\t"
                     "xorl %2, %1\n\t"
                     "pushl %1\n\t"
                     "popfl\n\t"
                     "pushfl\n\t"
                     "popl %1\n\t"
                     "pushl %0\n\t"
                     "popfl"
                     : "=&r"(original), "=&r"(toggled)
                     : "i"(kEflagsIdBit)
                     : "cc");
#elif defined(__x86_64__)
    // Step over the red zone below the stack pointer before pushing.
    uint64_t original, toggled;
    __asm__ volatile("addq $-128, %%rsp\n\t"
                     "pushfq\n\t"
                     "popq %0\n\t"
                     "movq %0, %1\n\t"
                     "xorq %2, %1\n\t"
                     "pushq %1\n\t"
                     "popfq\n\t"
                     "pushfq\n\t"
                     "popq %1\n\t"
                     "pushq %0\n\t"
                     "popfq\n\t"
                     "subq $-128, %%rsp"
                     : "=&r"(original), "=&r"(toggled)
                     : "i"(kEflagsIdBit)
                     : "cc");
#else
#error "x86 processors only"
#endif
    return ((original ^ toggled) & kEflagsIdBit) != 0;
}

uint32_t CpuidLeaf1Edx() {
    uint32_t eax = 1, ebx, ecx = 0, edx;
    // CPUID overwrites all four registers, so EBX and ECX are listed as outputs although only EDX
    // is used.
    __asm__ volatile("cpuid" : "+a"(eax), "=b"(ebx), "+c"(ecx), "=d"(edx));
    return edx;
}
