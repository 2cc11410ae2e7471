/*
 * Climbs the kernel ladder one init at a time, keeping each level's kernel table beside the table
 * it started from, then judges each slot by comparing the two. A slot must be replaced exactly
 * when the level's mask lists it; a replaced kernel is then run on random rows beside the first
 * level's, which serves as the reference. An empty string means agreement throughout the helpers,
 * and any other text becomes the slot's report line and fails the run. CheckLadder joins the climb
 * to the check and names the levels left out.
 */
#include "slot_check.h"

#include "kernel_slots.h"
#include "laid_out_frame.h"
#include "row_case.h"

#include <string>

namespace torvane::check {

using namespace torvane::kernels;
namespace {

struct RowResult {
    std::vector<uint16_t> samples;
    bool onlyRowWritten;
};

// Builds its own frames on each call, so two kernels given the same case start from equal input
// and neither sees what the other wrote.
RowResult RunRowCase(const KernelSet &set, const RowCase &c) {
    LaidOutFrame source(c.samplesPerRow, c.height, c.sampleBytes(), c.pad, c.bottomUp);
    source.Write(c.samples);
    LaidOutFrame row(c.samplesPerRow, 1, c.sampleBytes(), 0, false);
    SampleFrame frame{source.firstRow(), source.stride(), nullptr,        0,
                      c.samplesPerRow,   c.height,        c.sampleBytes()};
    // The neighbours' layouts differ from the source's: this one runs its rows the other way and
    // the next has no padding, so a kernel that walks a neighbour with the source's stride reads
    // the wrong samples. The frames are declared outside the ifs because the frame description
    // keeps bare pointers into them until the kernel has run.
    LaidOutFrame previous(c.samplesPerRow, c.height, c.sampleBytes(), c.pad, !c.bottomUp);
    LaidOutFrame next(c.samplesPerRow, c.height, c.sampleBytes(), 0, c.bottomUp);
    if (!c.previous.empty()) {
        previous.Write(c.previous);
        next.Write(c.next);
        frame.previous = previous.firstRow();
        frame.previousStride = previous.stride();
        frame.next = next.firstRow();
        frame.nextStride = next.stride();
    }
    LaidOutFrame twoBefore(c.samplesPerRow, c.height, c.sampleBytes(), 0, !c.bottomUp);
    LaidOutFrame twoAfter(c.samplesPerRow, c.height, c.sampleBytes(), c.pad, c.bottomUp);
    // The frames two away are tested one by one, since either can be absent without the other.
    if (!c.twoBefore.empty()) {
        twoBefore.Write(c.twoBefore);
        frame.twoBefore = twoBefore.firstRow();
        frame.twoBeforeStride = twoBefore.stride();
    }
    if (!c.twoAfter.empty()) {
        twoAfter.Write(c.twoAfter);
        frame.twoAfter = twoAfter.firstRow();
        frame.twoAfterStride = twoAfter.stride();
    }
    RunSlot(set, c.slot, frame, c.testedRow, c.parameters, row.firstRow());
    return {row.Read(), row.OnlyRowsWritten()};
}

// Empty when the tested kernel gave the reference's row; else what differs.
std::string Difference(const RowCase &c, const RowResult &reference, const RowResult &tested) {
    // Stray writes are reported before any sample is compared, so a kernel with a correct row
    // still fails for them.
    if (!tested.onlyRowWritten) {
        return "wrote outside its row";
    }
    for (size_t i = 0; i < reference.samples.size(); ++i) {
        if (reference.samples[i] != tested.samples[i]) {
            // Index of the same sample in the whole source frame: with 148 samples a row, sample 3
            // of row 5 is 5 * 148 + 3 = 743.
            const size_t centre = size_t(c.testedRow) * size_t(c.samplesPerRow) + i;
            return "sample " + std::to_string(i) + ": expected " +
                   std::to_string(reference.samples[i]) + ", got " +
                   std::to_string(tested.samples[i]) + " (source " +
                   std::to_string(c.samples[centre]) + ")";
        }
    }
    return {};
}

// What a level's list and init say of one slot: empty when they agree.
std::string ListProblem(const LevelKernels &level, KernelSlot slot, const char *below) {
    const bool replaced = SlotKernel(level.set, slot) != SlotKernel(level.below, slot);
    const bool listed = (level.fills & SlotBit(slot)) != 0;
    // Comes first because an empty slot equals an empty slot below and would otherwise be reported
    // as left alone, or not at all.
    if (SlotKernel(level.set, slot) == nullptr) {
        return "FAILED: no kernel";
    }
    if (listed && !replaced) {
        return std::string("FAILED: listed, but its init leaves ") + below + "'s kernel";
    }
    if (replaced && !listed) {
        return "FAILED: its init replaces the kernel, but the level does not list the slot";
    }
    return {};
}

// Empty when the tested kernel matches the reference on every random row of the run; else
// the first row that differs, with what it takes to draw it again.
std::string CompareWithReference(const KernelSet &reference, const KernelSet &tested,
                                 KernelSlot slot, const CheckRun &run) {
    for (int index = run.first(); index < run.end(); ++index) {
        const RowCase c = MakeRowCase(run.seed, index, slot);
        const std::string difference =
            Difference(c, RunRowCase(reference, c), RunRowCase(tested, c));
        if (!difference.empty()) {
            // The longest text, with two 11-character ints and a 20-digit seed, takes 82 bytes
            // with its terminator.
            char rerun[96];
            std::snprintf(rerun, sizeof rerun, "MISMATCH on row case %d (--seed %llu --case %d)",
                          index, static_cast<unsigned long long>(run.seed), index);
            return std::string(rerun) + ": " + Describe(c) + "\n      " + difference;
        }
    }
    return {};
}

} // namespace

std::vector<LevelKernels> ClimbLadder(const Ladder &ladder, CpuLevel highest) {
    std::vector<LevelKernels> levels;
    KernelSet set{};
    // Stops at the first step above the highest level, so the steps must stand in ascending order.
    for (int i = 0; i < ladder.count && ladder.steps[i].level <= highest; ++i) {
        const LadderStep &step = ladder.steps[i];
        // Both tables start as the level below left them; init then overwrites its own slots in
        // one, and the rest stay inherited.
        LevelKernels level{step.level, set, set, step.fills};
        step.init(level.set);
        set = level.set;
        levels.push_back(level);
    }
    return levels;
}

bool CheckKernelsOneByOne(const std::vector<LevelKernels> &levels, const CheckRun &run,
                          std::FILE *out) {
    std::fprintf(out,
                 "kernels one by one, each against the plain reference's on %d random rows "
                 "(seed %llu):\n",
                 run.end() - run.first(), static_cast<unsigned long long>(run.seed));
    bool passed = true;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelKernels &level = levels[i];
        const char *name = CpuLevelName(level.level);
        const char *below = i == 0 ? "no level" : CpuLevelName(levels[i - 1].level);
        for (const KernelSlot slot : kSlots) {
            std::string verdict = ListProblem(level, slot, below);
            if (!verdict.empty()) {
                passed = false;
            } else if (i == 0) {
                verdict = "the reference";
            } else if (SlotKernel(level.set, slot) == SlotKernel(level.below, slot)) {
                // An inherited kernel is not run again: the level that installed it has already
                // compared it.
                verdict = std::string("runs ") + below + "'s kernel";
            } else {
                // Compared with the first level, not the one below, so an error lower down cannot
                // become the expected result here.
                verdict = CompareWithReference(levels[0].set, level.set, slot, run);
                // Must read the verdict before the next line turns an empty one into "ok".
                passed = passed && verdict.empty();
                verdict = verdict.empty() ? "ok" : verdict;
            }
            std::fprintf(out, "  %s %s: %s\n", name, SlotName(slot), verdict.c_str());
        }
        // Flushed after each level, so its lines are out even if a later kernel crashes the
        // process.
        std::fflush(out);
    }
    return passed;
}

bool CheckLadder(const Ladder &ladder, CpuLevel highest, const CheckRun &run, std::FILE *out) {
    const bool passed = CheckKernelsOneByOne(ClimbLadder(ladder, highest), run, out);
    // Levels left out are reported but do not change the result.
    for (int i = 0; i < ladder.count; ++i) {
        if (ladder.steps[i].level > highest) {
            std::fprintf(out,
                         "  %s: not checked, above the highest level here (the processor's, or "
                         "TORVANE_CPU's)\n",
                         CpuLevelName(ladder.steps[i].level));
        }
    }
    return passed;
}

} // namespace torvane::check
