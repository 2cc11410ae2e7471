// The kernel-by-kernel check on kernel sets made to fail: a level that forgets a slot it
// lists, one that fills a slot it does not list, and kernels that give other bytes than
// the plain reference's or write past their row; each must fail and be named.
#include "kernel_slots.h"
#include "slot_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace torvane::check;
using torvane::CpuLevel;
using torvane::DetectedCpuLevel;
namespace kernels = torvane::kernels;

struct Outcome {
    bool passed;
    std::string report;
};

// What check(out) returns and writes.
template <class Check> Outcome Capture(const Check &check) {
    std::FILE *out = std::tmpfile();
    const bool passed = check(out);
    // The position after writing is the length of the report; the read below then trims the string
    // to what really came back.
    std::string report(size_t(std::ftell(out)), '\0');
    // A stream open for both needs repositioning between writing and reading.
    std::rewind(out);
    report.resize(std::fread(&report[0], 1, report.size(), out));
    std::fclose(out);
    return {passed, report};
}

// Sets the number of cases alone, so tests with the same count draw the same rows.
CheckRun Cases(int cases) {
    CheckRun run;
    run.cases = cases;
    return run;
}

// Thirty cases are enough where the fault shows in the level's list or on every row; a kernel that
// is wrong only on some rows needs more.
Outcome Check(const std::vector<LevelKernels> &levels, int cases = 30) {
    return Capture([&](std::FILE *out) { return CheckKernelsOneByOne(levels, Cases(cases), out); });
}

// Has to match the report format of CheckKernelsOneByOne. It adds no line end, so a caller can
// look for the whole line by ending the verdict with one, or for just its beginning.
std::string Line(CpuLevel level, KernelSlot slot, const std::string &verdict) {
    return std::string("  ") + CpuLevelName(level) + " " + SlotName(slot) + ": " + verdict;
}

// The real ladder up to the highest level this processor runs; the test is skipped where
// that is the plain level alone.
std::vector<LevelKernels> RealLevels() {
    return ClimbLadder(kernels::KernelLadder(), DetectedCpuLevel());
}

// A level above plain that lists `slot` and puts `kernel`'s there, the plain reference's
// kernels in the others.
std::vector<LevelKernels> PlainAndOneKernel(KernelSlot slot, const KernelSet &kernel) {
    std::vector<LevelKernels> levels = ClimbLadder(kernels::KernelLadder(), CpuLevel::Plain);
    // Sse2 is only a label here, as no init of that level runs. Both sets start as the plain one
    // and a single slot is listed, so the check compares that slot and reports the others as
    // running the level below's kernel.
    LevelKernels above{CpuLevel::Sse2, levels[0].set, levels[0].set, kernels::SlotBit(slot)};
    CopySlot(above.set, kernel, slot);
    levels.push_back(above);
    return levels;
}

// Gives the source row back unchanged, so it agrees with the reference wherever that finds nothing
// to repair.
void CopyCentre(const kernels::ByteRows &rows, const kernels::RepairRule &, int count,
                uint8_t *out) {
    std::memcpy(out, rows.centre, size_t(count));
}

void CopyCentreWords(const kernels::WordRows &rows, const kernels::RepairRule &, int count,
                     uint16_t *out) {
    // The count is in samples and memcpy takes bytes, hence the factor of 2.
    std::memcpy(out, rows.centre, 2 * size_t(count));
}

void CopyCentreAndOneMore(const kernels::ByteRows &rows, const kernels::RepairRule &, int count,
                          uint8_t *out) {
    // A row of 12 samples writes 13 bytes. The extra byte it reads still lies within the source
    // frame, because a tested row has a row on either side.
    std::memcpy(out, rows.centre, size_t(count) + 1);
}

TEST(SlotCheck, TheLadderPassesNamingEveryLevelAndSlot) {
    const std::vector<LevelKernels> levels = RealLevels();
    const Outcome outcome = Check(levels);
    EXPECT_TRUE(outcome.passed) << outcome.report;
    for (size_t i = 0; i < levels.size(); ++i) {
        for (const KernelSlot slot : kSlots) {
            // Asks for more than a pass: a level that leaves a slot to the one below reports "runs
            // ...'s kernel", which passes the check but fails this test. Each level above plain
            // must therefore bring a kernel for every slot.
            EXPECT_NE(outcome.report.find(
                          Line(levels[i].level, slot, i == 0 ? "the reference\n" : "ok\n")),
                      std::string::npos)
                << outcome.report;
        }
    }
}

// Ties the check to what is really used: if SelectKernels chose other kernels than the climb does,
// the comparisons would vouch for kernels that never run.
TEST(SlotCheck, ClimbsToTheKernelsTheFilterRuns) {
    for (const LevelKernels &level : RealLevels()) {
        const KernelSet selected = kernels::SelectKernels(level.level);
        for (const KernelSlot slot : kSlots) {
            EXPECT_EQ(SlotKernel(level.set, slot), SlotKernel(selected, slot))
                << CpuLevelName(level.level) << " " << SlotName(slot);
        }
    }
}

TEST(SlotCheck, ALevelThatLeavesAListedSlotAsTheLevelBelowFails) {
    std::vector<LevelKernels> real = RealLevels();
    if (real.size() < 2) {
        GTEST_SKIP() << "this processor runs the plain kernels alone";
    }
    // The level just below the top; the skip above makes sure there are two.
    const char *below = CpuLevelName(real[real.size() - 2].level);
    for (const KernelSlot slot : kSlots) {
        SCOPED_TRACE(SlotName(slot));
        std::vector<LevelKernels> levels = real;
        // Undoes the init for one slot while the list still names it. Starting from a fresh copy
        // each time keeps it to one fault per pass, so the report must name that very slot.
        CopySlot(levels.back().set, levels.back().below, slot);
        const Outcome outcome = Check(levels);
        EXPECT_FALSE(outcome.passed);
        EXPECT_NE(outcome.report.find(Line(levels.back().level, slot,
                                           std::string("FAILED: listed, but its init leaves ") +
                                               below + "'s kernel\n")),
                  std::string::npos)
            << outcome.report;
    }
}

TEST(SlotCheck, ALevelThatFillsASlotItDoesNotListFails) {
    std::vector<LevelKernels> real = RealLevels();
    if (real.size() < 2) {
        GTEST_SKIP() << "this processor runs the plain kernels alone";
    }
    for (const KernelSlot slot : kSlots) {
        SCOPED_TRACE(SlotName(slot));
        std::vector<LevelKernels> levels = real;
        // The opposite fault: the kernel stays replaced and only its bit in the list is cleared.
        levels.back().fills &= ~kernels::SlotBit(slot);
        const Outcome outcome = Check(levels);
        EXPECT_FALSE(outcome.passed);
        EXPECT_NE(outcome.report.find(Line(levels.back().level, slot,
                                           "FAILED: its init replaces the kernel, but the level "
                                           "does not list the slot\n")),
                  std::string::npos)
            << outcome.report;
    }
}

TEST(SlotCheck, AKernelThatDiffersFromThePlainOneIsAMismatchByName) {
    // Each band's kernels in the other band's slots; repair kernels that repair nothing.
    KernelSet wrong = kernels::SelectKernels(CpuLevel::Plain);
    // The two bands' kernels have the same signature and can trade places, so the wrong one runs
    // normally and differs only in its output.
    std::swap(wrong.byteRow[kernels::kOpenBand], wrong.byteRow[kernels::kClosedBand]);
    std::swap(wrong.wordRow[kernels::kOpenBand], wrong.wordRow[kernels::kClosedBand]);
    wrong.byteRepair = CopyCentre;
    wrong.wordRepair = CopyCentreWords;
    for (const KernelSlot slot : kSlots) {
        SCOPED_TRACE(SlotName(slot));
        // A wrong kernel can agree with the reference on many rows, so it gets 3000 chances to
        // differ. The comparison ends at the first mismatch, which keeps the usual cost far below
        // that.
        const Outcome outcome = Check(PlainAndOneKernel(slot, wrong), 3000);
        EXPECT_FALSE(outcome.passed);
        EXPECT_NE(outcome.report.find(Line(CpuLevel::Sse2, slot, "MISMATCH on row case ")),
                  std::string::npos)
            << outcome.report;
        // "ok" is printed only for a kernel that was compared and matched. The one compared here
        // must differ and the others are the plain ones, so no line may say it.
        EXPECT_EQ(outcome.report.find("ok\n"), std::string::npos) << outcome.report;
    }
}

TEST(SlotCheck, AKernelThatWritesPastItsRowFails) {
    // The other slots stay null, which does no harm because PlainAndOneKernel copies just the one
    // it is given.
    KernelSet writesPast{};
    writesPast.byteRepair = CopyCentreAndOneMore;
    const Outcome outcome = Check(PlainAndOneKernel(kernels::kRepairBytesSlot, writesPast));
    EXPECT_FALSE(outcome.passed);
    // This kernel also repairs nothing, so its samples can differ too; the report still speaks of
    // the overrun, as Difference looks at that first.
    EXPECT_NE(outcome.report.find("wrote outside its row"), std::string::npos) << outcome.report;
}

TEST(SlotCheck, LevelsAboveTheHighestAreReportedNotChecked) {
    const kernels::Ladder ladder = kernels::KernelLadder();
    // With the limit at plain the result is the same on every processor: higher levels are
    // reported as not checked even where they could run, and the check still passes.
    const Outcome outcome = Capture(
        [&](std::FILE *out) { return CheckLadder(ladder, CpuLevel::Plain, Cases(5), out); });
    EXPECT_TRUE(outcome.passed) << outcome.report;
    // Starts at 1 because step 0 is the plain level, which is within the limit and gets checked.
    for (int i = 1; i < ladder.count; ++i) {
        EXPECT_NE(outcome.report.find(std::string("  ") + CpuLevelName(ladder.steps[i].level) +
                                      ": not checked"),
                  std::string::npos)
            << outcome.report;
    }
}

} // namespace
