#pragma once
// The one place that decides which kernels run: the init ladder, each level's init beside
// the slots it must fill.
#include "row_kernels.h"
#include "torvane/filter_values.h"

namespace torvane::kernels {

// The kernel set's slots, as the ladder's levels name the ones they fill.
enum KernelSlot : int {
    kOpenBytesSlot,   // byteRow[kOpenBand]
    kClosedBytesSlot, // byteRow[kClosedBand]
    kOpenWordsSlot,   // wordRow[kOpenBand]
    kClosedWordsSlot, // wordRow[kClosedBand]
    kRepairBytesSlot, // byteRepair
    kRepairWordsSlot, // wordRepair
    kSlotCount
};
using SlotMask = unsigned;
constexpr SlotMask SlotBit(KernelSlot slot) {
    return 1u << slot;
}
constexpr SlotMask kAllSlots = (1u << kSlotCount) - 1;

// One level of the ladder: its init, which replaces kernels of the set the levels below
// filled with its own, and the slots it must replace. torvane_check holds the two to each
// other on every run: a level that leaves a listed slot as the level below had it fails,
// and so does one that replaces a slot it does not list.
struct LadderStep {
    CpuLevel level;
    void (*init)(KernelSet &set);
    SlotMask fills;
};

// This build's steps, lowest level first: plain, then SSE2 and AVX2 on x86-64.
struct Ladder {
    const LadderStep *steps;
    int count;
};
Ladder KernelLadder();

// The plain kernels, then each built level up to `level` replaces the ones it has.
KernelSet SelectKernels(CpuLevel level);

} // namespace torvane::kernels
