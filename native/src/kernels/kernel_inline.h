#pragma once
// The SIMD templates' helpers go into their kernel's loop whole: a call would pass the
// tallies and masks through memory, and an out-of-line copy could be shared with code built
// for another instruction set.
#define TORVANE_KERNEL_INLINE inline __attribute__((always_inline))
