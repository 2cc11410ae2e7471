#pragma once
// One random input of one slot's kernel, as checkasm-like checks draw them: a small frame
// laid out as the filter takes it, one of its tested rows, and the kernel's parameters
// anywhere in the ranges the kernel interface (row_kernels.h) allows, all drawn from the
// run's seed, the case's number and the slot.
#include "kernel_slots.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace torvane::check {

struct RowCase {
    uint64_t seed;
    int index;
    KernelSlot slot;
    int bitDepth; // 8 for the byte slots, 9 to 16 for the word slots
    int step;     // 4: packed pixels, 1: a plane (always, for words)
    int samplesPerRow, height, testedRow;
    ptrdiff_t pad; // bytes after each row
    bool bottomUp;
    KernelParameters parameters;
    std::vector<uint16_t> samples; // height rows of samplesPerRow values
    // The repair slots: the frames before and after, laid out alike; empty for none. With
    // them, the frames two before and two after, each empty for none.
    std::vector<uint16_t> previous, next, twoBefore, twoAfter;

    int sampleBytes() const { return bitDepth > 8 ? 2 : 1; }
};

RowCase MakeRowCase(uint64_t seed, int index, KernelSlot slot);

// "8-bit packed pixels, 148 samples a row, row 5 of 12, ..., thresholds by byte 0,1,127,255,
// untouched byte 3" and the like.
std::string Describe(const RowCase &c);

} // namespace torvane::check
