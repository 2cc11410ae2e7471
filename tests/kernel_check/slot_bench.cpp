/*
 * Times each slot's kernels on a frame in memory and prints how they compare with the slot's plain
 * one. BenchSlots climbs the ladder to the detected level, then gathers for each slot the levels
 * that brought a kernel of their own. These take turns within each run, and the shortest time of
 * each counts. Slots of the same sample width share one SlotFrame, whose destination is cleared
 * before each slot.
 */
#include "slot_bench.h"

#include "bench_cases/bench_cases.h"
#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "kernel_slots.h"
#include "kernels/repair_rule.h"
#include "plane_bench.h"
#include "slot_check.h"
#include "torvane/native_filter.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace torvane::check {

using namespace torvane::bench_cases;
using namespace torvane::kernels;
namespace {

constexpr int kWordDepth = 10;

// The frame one slot's kernels filter, and what they take besides its rows.
struct SlotFrame {
    std::vector<unsigned char> source, destination;
    // Holds null pointers to the rows: FilterTestedRows fills them in on its own copy, so a
    // SlotFrame can be moved and its destination resized without leaving a stale pointer behind.
    SampleFrame frame;
    KernelParameters parameters;
};

SlotFrame BytesFrame() {
    const std::vector<uint32_t> pixels = MakeFrame(Content::MildNoise, kPlaneWidth, kPlaneHeight);
    SlotFrame f;
    f.source.resize(pixels.size() * 4);
    std::memcpy(f.source.data(), pixels.data(), f.source.size());
    // In the byte order of BGRA: blue, green, red, then alpha, whose zero mask keeps it from being
    // written.
    const BytePattern pattern{
        {uint8_t(kBlueThreshold), uint8_t(kGreenThreshold), uint8_t(kRedThreshold), 0},
        {0xFF, 0xFF, 0xFF, 0x00}};
    f.parameters.pattern = pattern;
    f.parameters.rule = MakeRepairRule(RepairSettings{}, 8, pattern.writable, 4);
    // Strides are in bytes and the row length in samples. Here both are 7680 for 1920 pixels; in
    // the word frame the stride is 3840 bytes and the row 1920 samples.
    f.frame = {nullptr,         kPlaneWidth * 4, nullptr, kPlaneWidth * 4,
               kPlaneWidth * 4, kPlaneHeight,    1};
    return f;
}

SlotFrame WordsFrame() {
    const std::vector<uint16_t> samples = MildNoisePlane(kWordDepth);
    SlotFrame f;
    f.source.resize(samples.size() * 2);
    std::memcpy(f.source.data(), samples.data(), f.source.size());
    const int scale = kWordDepth - 8;
    const uint8_t writable[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // At 10 bits the scale is 2, so the threshold is 96 and the largest value 1023.
    f.parameters.band = {uint16_t(24 << scale), uint16_t((1 << kWordDepth) - 1)};
    f.parameters.rule = MakeRepairRule(RepairSettings{}, 8 + scale, writable, 1);
    f.frame = {nullptr, kPlaneWidth * 2, nullptr, kPlaneWidth * 2, kPlaneWidth, kPlaneHeight, 2};
    return f;
}

// Every tested row of the frame through the slot's kernel of `set`.
void FilterTestedRows(const KernelSet &set, KernelSlot slot, SlotFrame &f) {
    SampleFrame frame = f.frame;
    frame.source = f.source.data();
    frame.destination = f.destination.data();
    // The first and last row lack a neighbour on one side, which leaves 1078 of the 1080 rows.
    for (int j = 1; j < frame.height - 1; ++j) {
        RunSlot(set, slot, frame, j, f.parameters,
                frame.destination + ptrdiff_t(j) * frame.destinationStride);
    }
}

struct SlotContender {
    CpuLevel level;
    const KernelSet *set;
    double best = 0;
};

// The plain kernel and each level's own, where its init replaced the one below.
std::vector<SlotContender> Contenders(const std::vector<LevelKernels> &levels, KernelSlot slot) {
    std::vector<SlotContender> contenders;
    for (const LevelKernels &level : levels) {
        // The first level is compared with an empty set, so the plain kernel always counts as new
        // and comes first in the list; the speed ratios rely on that.
        if (SlotKernel(level.set, slot) != SlotKernel(level.below, slot)) {
            // Points into `levels`, which must outlive the contenders and not grow meanwhile.
            contenders.push_back({level.level, &level.set});
        }
    }
    return contenders;
}

} // namespace

void BenchSlots(const BenchRun &run, std::FILE *out) {
    const std::vector<LevelKernels> levels = ClimbLadder(KernelLadder(), DetectedCpuLevel());
    SlotFrame bytes = BytesFrame();
    SlotFrame words = WordsFrame();
    std::fprintf(out,
                 "\nkernels one by one, called straight on the %d tested rows of a %dx%d frame "
                 "of the mild-noise content, one thread: BGRA for the byte kernels (thresholds "
                 "red %d green %d blue %d, alpha untouched), a %d-bit plane for the word "
                 "kernels (threshold %d); repair at its defaults\n",
                 kPlaneHeight - 2, kPlaneWidth, kPlaneHeight, kRedThreshold, kGreenThreshold,
                 kBlueThreshold, kWordDepth, words.parameters.band.threshold);
    std::fprintf(out, "%-13s %-6s %9s %9s %8s\n", "slot", "level", "ms/frame", "Msample/s",
                 "x plain");
    for (const KernelSlot slot : kSlots) {
        SlotFrame &f = TakesWords(slot) ? words : bytes;
        // Also gives the destination its size, as the frame builders leave it empty, and keeps
        // that allocation out of the timing.
        f.destination.assign(f.source.size(), 0);
        std::vector<SlotContender> contenders = Contenders(levels, slot);
        // Contenders alternate within a run instead of each finishing all its runs, so a slow
        // spell of the machine is less likely to hit just one of them.
        for (int r = 0; r < run.runs; ++r) {
            for (SlotContender &c : contenders) {
                const double t =
                    SecondsPerCall([&] { FilterTestedRows(*c.set, slot, f); }, run.seconds);
                // The first run sets the time outright, because the initial 0 would beat every
                // real one.
                c.best = r == 0 || t < c.best ? t : c.best;
            }
        }
        // Counts alpha bytes as well: 7680 by 1078 is 8,279,040 samples, so 2 ms a frame prints as
        // 4139.5 Msample/s.
        const double samples = double(f.frame.samplesPerRow) * double(f.frame.height - 2);
        for (const SlotContender &c : contenders) {
            std::fprintf(out, "%-13s %-6s %9.3f %9.1f %8.2f\n", SlotName(slot),
                         CpuLevelName(c.level), c.best * 1e3, samples / c.best / 1e6,
                         contenders[0].best / c.best);
        }
        std::fflush(out);
    }
    std::fprintf(out, "x plain: speed over the slot's plain kernel\n");
}

} // namespace torvane::check
