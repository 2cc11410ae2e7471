#include "kernel_slots.h"

#include "frame/row_walk.h"

namespace torvane::check {

using namespace torvane::kernels;
namespace {

// The band of a band slot, as KernelSet indexes its rows' kernels.
int Band(KernelSlot slot) {
    return slot == kOpenBytesSlot || slot == kOpenWordsSlot ? kOpenBand : kClosedBand;
}

} // namespace

const char *SlotName(KernelSlot slot) {
    switch (slot) {
    case kOpenBytesSlot:
        return "open_bytes";
    case kClosedBytesSlot:
        return "closed_bytes";
    case kOpenWordsSlot:
        return "open_words";
    case kClosedWordsSlot:
        return "closed_words";
    case kRepairBytesSlot:
        return "repair_bytes";
    default:
        return "repair_words";
    }
}

bool TakesWords(KernelSlot slot) {
    return slot == kOpenWordsSlot || slot == kClosedWordsSlot || slot == kRepairWordsSlot;
}

bool IsRepairSlot(KernelSlot slot) {
    return slot == kRepairBytesSlot || slot == kRepairWordsSlot;
}

AnyKernel SlotKernel(const KernelSet &set, KernelSlot slot) {
    switch (slot) {
    case kOpenBytesSlot:
    case kClosedBytesSlot:
        return reinterpret_cast<AnyKernel>(set.byteRow[Band(slot)]);
    case kOpenWordsSlot:
    case kClosedWordsSlot:
        return reinterpret_cast<AnyKernel>(set.wordRow[Band(slot)]);
    case kRepairBytesSlot:
        return reinterpret_cast<AnyKernel>(set.byteRepair);
    default:
        return reinterpret_cast<AnyKernel>(set.wordRepair);
    }
}

void CopySlot(KernelSet &to, const KernelSet &from, KernelSlot slot) {
    switch (slot) {
    case kOpenBytesSlot:
    case kClosedBytesSlot:
        to.byteRow[Band(slot)] = from.byteRow[Band(slot)];
        break;
    case kOpenWordsSlot:
    case kClosedWordsSlot:
        to.wordRow[Band(slot)] = from.wordRow[Band(slot)];
        break;
    case kRepairBytesSlot:
        to.byteRepair = from.byteRepair;
        break;
    default:
        to.wordRepair = from.wordRepair;
    }
}

void RunSlot(const KernelSet &set, KernelSlot slot, const SampleFrame &frame, int j,
             const KernelParameters &parameters, void *out) {
    const int count = frame.samplesPerRow;
    auto *bytes = static_cast<uint8_t *>(out);
    auto *words = static_cast<uint16_t *>(out);
    switch (slot) {
    case kOpenBytesSlot:
    case kClosedBytesSlot:
        set.byteRow[Band(slot)](TestedRowSources<uint8_t>(frame, j), parameters.pattern, count,
                                bytes);
        break;
    case kOpenWordsSlot:
    case kClosedWordsSlot:
        set.wordRow[Band(slot)](TestedRowSources<uint16_t>(frame, j), parameters.band, count,
                                words);
        break;
    case kRepairBytesSlot:
        set.byteRepair(TestedRowSources<uint8_t>(frame, j), parameters.rule, count, bytes);
        break;
    default:
        set.wordRepair(TestedRowSources<uint16_t>(frame, j), parameters.rule, count, words);
    }
}

} // namespace torvane::check
