#pragma once
// The slots of a kernel set one by one: their names, whether two sets hold the same kernel
// in one, and a call of one slot's kernel on a tested row of a frame.
#include "frame/sample_frame.h"
#include "kernels/kernel_select.h"

namespace torvane::check {

using kernels::KernelSet;
using kernels::KernelSlot;

constexpr KernelSlot kSlots[] = {kernels::kOpenBytesSlot,   kernels::kClosedBytesSlot,
                                 kernels::kOpenWordsSlot,   kernels::kClosedWordsSlot,
                                 kernels::kRepairBytesSlot, kernels::kRepairWordsSlot};

// "open_bytes", "closed_bytes", "open_words", "closed_words", "repair_bytes", "repair_words".
const char *SlotName(KernelSlot slot);

// Whether the slot's kernel takes 16-bit samples (else bytes), and whether it is a repair
// kernel (else a band's).
bool TakesWords(KernelSlot slot);
bool IsRepairSlot(KernelSlot slot);

// Any slot's kernel under one type, to compare.
using AnyKernel = void (*)();
AnyKernel SlotKernel(const KernelSet &set, KernelSlot slot);

// Sets the slot of `to` to the kernel `from` holds there.
void CopySlot(KernelSet &to, const KernelSet &from, KernelSlot slot);

// What a kernel takes besides its rows; each slot reads its own part.
struct KernelParameters {
    kernels::BytePattern pattern; // the band slots on bytes
    kernels::WordBand band;       // the band slots on words
    kernels::RepairRule rule;     // the repair slots
};

// Tested row j (1 to height - 2) of the frame's source, as the frame walk hands it over,
// through the slot's kernel into out (samplesPerRow samples of the slot's size).
void RunSlot(const KernelSet &set, KernelSlot slot, const SampleFrame &frame, int j,
             const KernelParameters &parameters, void *out);

} // namespace torvane::check
