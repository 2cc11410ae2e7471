#include "exact_check.h"

#include "check_case.h"
#include "laid_out_frame.h"
#include "module_reference.h"
#include "seeded_random/split_mix.h"
#include "slot_check.h"
#include "torvane/native_filter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace torvane::check {

using namespace torvane::seeded_random;
namespace {

struct Filtered {
    bool accepted;
    bool onlyRowsWritten;
    std::vector<uint16_t> samples;
};

Filtered RunNative(const CheckCase &c, CpuLevel level, int threads) {
    LaidOutFrame source(c.samplesPerRow, c.height, c.sampleBytes, c.sourcePad, c.sourceBottomUp);
    LaidOutFrame destination(c.samplesPerRow, c.height, c.sampleBytes, c.destinationPad,
                             c.destinationBottomUp);
    source.Write(c.samples);
    FilterOptions options;
    options.mode = c.mode;
    options.repair = c.repair;
    options.threads = threads;
    options.maxLevel = level;
    NativeFilter filter(options);
    LaidOutFrame previous(c.samplesPerRow, c.height, c.sampleBytes, c.destinationPad,
                          !c.sourceBottomUp);
    LaidOutFrame next(c.samplesPerRow, c.height, c.sampleBytes, 0, c.sourceBottomUp);
    NeighbourFrames neighbours;
    if (!c.previous.empty()) {
        previous.Write(c.previous);
        next.Write(c.next);
        neighbours = {previous.firstRow(), previous.stride(), next.firstRow(), next.stride()};
    }
    LaidOutFrame twoBefore(c.samplesPerRow, c.height, c.sampleBytes, 0, !c.sourceBottomUp);
    LaidOutFrame twoAfter(c.samplesPerRow, c.height, c.sampleBytes, c.sourcePad, c.sourceBottomUp);
    if (!c.twoBefore.empty()) {
        twoBefore.Write(c.twoBefore);
        neighbours.twoBefore = twoBefore.firstRow();
        neighbours.twoBeforeStride = twoBefore.stride();
    }
    if (!c.twoAfter.empty()) {
        twoAfter.Write(c.twoAfter);
        neighbours.twoAfter = twoAfter.firstRow();
        neighbours.twoAfterStride = twoAfter.stride();
    }
    bool accepted;
    if (c.format.packed) {
        const PackedFrame frame{source.firstRow(),    source.stride(), destination.firstRow(),
                                destination.stride(), c.width,         c.height};
        accepted = filter.FilterPacked(frame, c.packed, neighbours);
    } else {
        const PlaneFrame frame{source.firstRow(),    source.stride(), destination.firstRow(),
                               destination.stride(), c.width,         c.height,
                               c.format.bitDepth};
        accepted = filter.FilterPlane(frame, c.planeThreshold, neighbours);
    }
    return {accepted, destination.OnlyRowsWritten(), destination.Read()};
}

std::string Where(const CheckCase &c, size_t index) {
    const int row = int(index / size_t(c.samplesPerRow));
    const int sample = int(index % size_t(c.samplesPerRow));
    char text[96];
    if (c.format.packed) {
        std::snprintf(text, sizeof text, "row %d, pixel %d, byte %d", row, sample / 4, sample % 4);
    } else {
        std::snprintf(text, sizeof text, "row %d, sample %d", row, sample);
    }
    return text;
}

// Empty when equal; else the first difference.
std::string FirstDifference(const CheckCase &c, const std::vector<uint16_t> &expected,
                            const std::vector<uint16_t> &got) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != got[i]) {
            return Where(c, i) + ": expected " + std::to_string(expected[i]) + ", got " +
                   std::to_string(got[i]) + " (source " + std::to_string(c.samples[i]) + ")";
        }
    }
    return {};
}

bool Report(std::FILE *out, const CheckCase &c, const char *what, const std::string &problem) {
    std::fprintf(out, "MISMATCH case %d (--seed %llu --case %d): %s\n  %s\n  %s\n", c.index,
                 static_cast<unsigned long long>(c.seed), c.index, Describe(c).c_str(), what,
                 problem.c_str());
    return false;
}

// What is wrong with a run whatever its samples, or nothing.
std::string RunProblem(const Filtered &result) {
    return !result.accepted          ? "frame refused"
           : !result.onlyRowsWritten ? "wrote outside the rows' samples"
                                     : std::string();
}

bool CheckCaseAtAllLevels(const CheckCase &c, std::FILE *out) {
    const Filtered plain = RunNative(c, CpuLevel::Plain, 1);
    if (const std::string problem = RunProblem(plain); !problem.empty()) {
        return Report(out, c, "plain kernel, 1 thread", problem);
    }
    if (ModuleTakes(c)) {
        const std::string difference = FirstDifference(c, ModuleFiltered(c), plain.samples);
        if (!difference.empty()) {
            return Report(out, c,
                          c.mode == Mode::Closed ? "plain kernel against the module's portable pass"
                                                 : "plain kernel against the module's MMX pass",
                          difference);
        }
    }
    SplitMix random = FrameGenerator(c.seed ^ 0x7468726561647321ull, uint64_t(c.index));
    const CpuLevel highest = DetectedCpuLevel();
    for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
        if (level > highest) {
            break;
        }
        for (const int threads : {level == CpuLevel::Plain ? 2 : 1, random.Between(2, 16)}) {
            const Filtered result = RunNative(c, level, threads);
            char what[96];
            std::snprintf(what, sizeof what, "%s kernel, %d thread(s), against the plain kernel",
                          CpuLevelName(level), threads);
            if (const std::string problem = RunProblem(result); !problem.empty()) {
                return Report(out, c, what, problem);
            }
            const std::string difference = FirstDifference(c, plain.samples, result.samples);
            if (!difference.empty()) {
                return Report(out, c, what, difference);
            }
        }
    }
    return true;
}

} // namespace

bool RunExactCheck(const CheckRun &run, std::FILE *out) {
    const CpuLevel highest = DetectedCpuLevel();
    const bool kernelsPassed = CheckLadder(kernels::KernelLadder(), highest, run, out);
    int failed = 0;
    for (int index = run.first(); index < run.end(); ++index) {
        if (!CheckCaseAtAllLevels(MakeCase(run.seed, index), out) && ++failed >= 10) {
            std::fprintf(out, "stopping after %d failed cases\n", failed);
            break;
        }
    }
    const bool passed = kernelsPassed && failed == 0;
    std::fprintf(out,
                 "%s: kernels one by one %s; whole frames: %d of %d cases failed; seed %llu, "
                 "levels up to %s\n",
                 passed ? "PASS" : "FAIL", kernelsPassed ? "passed" : "FAILED", failed,
                 run.end() - run.first(), static_cast<unsigned long long>(run.seed),
                 CpuLevelName(highest));
    return passed;
}

} // namespace torvane::check
