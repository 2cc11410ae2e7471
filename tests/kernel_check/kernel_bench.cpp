/*
 * Compares the speed of the native kernels with a plain copy and with the module's MMX pass, on
 * BGRA frames in the open band. One list of contenders serves all frames; their filters persist,
 * while the best times are reset for each frame, so the table and the targets must be taken before
 * the next frame starts. Targets are collected along the way and judged after the table. The
 * repair, plane, capture and slot benches then follow with the same run settings.
 */
#include "kernel_bench.h"

#include "bench_cases/bench_cases.h"
#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "capture_bench.h"
#include "native_contenders.h"
#include "plane_bench.h"
#include "repair_bench.h"
#include "slot_bench.h"
#include "torvane/native_filter.h"

#include <memory>
#include <string>
#include <vector>

namespace torvane::check {

using namespace torvane::bench_cases;
namespace {

constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}};
constexpr Content kBenchContents[] = {Content::Flat, Content::MildNoise, Content::RandomBytes};

// One timed operation on a BGRA frame, stride = width: the native library, or without a
// filter one of the module's operations (the copy, the MMX pass).
struct Contender {
    std::string name;
    // A filler value for the copy and the module's pass, which have no kernel level. Find skips
    // entries without a filter, so the filler never matches a search for Plain.
    CpuLevel level;
    int threads;         // 0: not a native kernel
    Operation operation; // without a filter only
    // Decides which way Run goes: null means a module operation. Owning the filter makes a
    // contender movable but not copyable, and keeps its construction out of the timed calls.
    std::unique_ptr<NativeFilter> filter;
    // Seconds per call in the fastest run on the current frame.
    double best = 0;

    void Run(const uint32_t *source, uint32_t *destination, FrameSize size) const {
        if (filter == nullptr) {
            RunOperation(operation, source, destination, size);
        } else {
            const ptrdiff_t stride = ptrdiff_t(size.width) * 4;
            const PackedFrame frame{reinterpret_cast<const uint8_t *>(source),
                                    stride,
                                    reinterpret_cast<uint8_t *>(destination),
                                    stride,
                                    size.width,
                                    size.height};
            // Positions follow BGRA memory order: blue, green, red. Byte 3, the alpha, and the
            // untouched position keep the defaults of PackedThresholds.
            PackedThresholds thresholds;
            thresholds.byByte[0] = kBlueThreshold;
            thresholds.byByte[1] = kGreenThreshold;
            thresholds.byByte[2] = kRedThreshold;
            filter->FilterPacked(frame, thresholds);
        }
    }
};

// The copy has to be first and the MMX pass second, because PrintTable and AddTargets read them as
// entries 0 and 1.
std::vector<Contender> MakeContenders(int threads) {
    std::vector<Contender> contenders;
    contenders.push_back({"copy", CpuLevel::Plain, 0, Operation::Copy, nullptr});
    contenders.push_back({"module mmx", CpuLevel::Plain, 0, Operation::Mmx, nullptr});
    for (NativeContender &n : NativeContenders(Mode::Open, threads, true, "")) {
        contenders.push_back(
            {std::move(n.name), n.level, n.threads, Operation::Copy, std::move(n.filter)});
    }
    return contenders;
}

// Null when no such contender was made, so callers test the result. The pointer leads into the
// vector and holds as long as the vector is not changed.
const Contender *Find(const std::vector<Contender> &contenders, CpuLevel level, int threads) {
    for (const Contender &c : contenders) {
        if (c.filter != nullptr && c.level == level && c.threads == threads) {
            return &c;
        }
    }
    return nullptr;
}

struct Target {
    std::string what;
    double measured;
    double goal;
    // Tells the direction of the goal: true for speeds, which must reach it, false for times,
    // which must not exceed it.
    bool atLeast;
};

void PrintTable(std::FILE *out, FrameSize size, Content content,
                const std::vector<Contender> &contenders) {
    const double copy = contenders[0].best;
    const double mmx = contenders[1].best;
    for (const Contender &c : contenders) {
        const double pixels = double(size.width) * double(size.height);
        char frame[24];
        std::snprintf(frame, sizeof frame, "%dx%d", int(size.width), int(size.height));
        // The two ratios point opposite ways: x copy is a time, so lower is better, and x mmx is a
        // speed, so higher is better. A 1920x1080 frame in 2 ms gives 1036.8 Mpixel/s; with a copy
        // of 1 ms and an MMX pass of 10 ms the ratios are 2.00 and 5.00.
        std::fprintf(out, "%-10s %-11s %-11s %9.3f %9.1f %8.2f %8.2f", frame, ContentName(content),
                     c.name.c_str(), c.best * 1e3, pixels / c.best / 1e6, c.best / copy,
                     mmx / c.best);
        // Rows with one thread or with no native kernel leave the last column blank, as does a
        // level that has no single-thread entry to compare with.
        const Contender *single = c.threads > 1 ? Find(contenders, c.level, 1) : nullptr;
        if (single != nullptr) {
            std::fprintf(out, " %8.2f", single->best / c.best);
        }
        std::fprintf(out, "\n");
    }
}

void AddTargets(std::vector<Target> &targets, FrameSize size, Content content, int threads,
                const std::vector<Contender> &contenders) {
    const double copy = contenders[0].best;
    const double mmx = contenders[1].best;
    const Contender *avx2 = Find(contenders, CpuLevel::Avx2, 1);
    // With a thread count of 1 this finds the very same entry as avx2. The pointer comparisons
    // below then drop the multi-thread targets, which would otherwise measure a contender against
    // itself.
    const Contender *avx2Many = Find(contenders, CpuLevel::Avx2, threads);
    const Contender *sse2 = Find(contenders, CpuLevel::Sse2, 1);
    auto add = [&](const std::string &what, double measured, double goal, bool atLeast) {
        targets.push_back({std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                               ContentName(content) + ": " + what,
                           measured, goal, atLeast});
    };
    if (content == Content::MildNoise) {
        if (avx2 != nullptr) {
            // Speed over the MMX pass is its time divided by the kernel's: 10 ms against 1.6 ms
            // gives 6.25, which meets a goal of at least 5.
            add("avx2 1t speed over module mmx", mmx / avx2->best, 5.0, true);
        }
        if (avx2 != nullptr && avx2Many != nullptr && avx2Many != avx2) {
            add("avx2 " + std::to_string(threads) + "t speed over avx2 1t",
                avx2->best / avx2Many->best, 3.3, true);
        }
        if (sse2 != nullptr) {
            add("sse2 1t speed over module mmx", mmx / sse2->best, 2.0, true);
        }
    }
    if (content == Content::Flat) {
        if (avx2 != nullptr) {
            // Here the kernel's time is on top, since the goal is an upper limit: 0.6 ms against a
            // copy of 0.5 ms gives 1.2, within 1.5.
            add("avx2 1t time over copy", avx2->best / copy, 1.5, false);
        }
        if (avx2Many != nullptr && avx2Many != avx2) {
            add("avx2 " + std::to_string(threads) + "t time over copy", avx2Many->best / copy, 1.0,
                false);
        }
    }
}

} // namespace

bool RunKernelBench(const BenchRun &run, std::FILE *out) {
    std::vector<Contender> contenders = MakeContenders(run.threads);
    std::fprintf(out,
                 "BGRA, open band, thresholds red %d green %d blue %d; best of %d runs of %.1f s, "
                 "all contenders of a frame in turn within each run; highest level %s\n",
                 kRedThreshold, kGreenThreshold, kBlueThreshold, run.runs, run.seconds,
                 CpuLevelName(DetectedCpuLevel()));
    std::fprintf(out, "%-10s %-11s %-11s %9s %9s %8s %8s %8s\n", "frame", "content", "kernel",
                 "ms/frame", "Mpixel/s", "x copy", "x mmx", "x 1t");
    std::vector<Target> targets;
    for (const FrameSize size : kSizes) {
        for (const Content content : kBenchContents) {
            const std::vector<uint32_t> source = MakeFrame(content, size.width, size.height);
            // All contenders write to this one buffer, overwriting each other. Nothing reads it
            // back, as this bench looks at time and not at results.
            std::vector<uint32_t> destination(source.size());
            for (Contender &c : contenders) {
                c.Run(source.data(), destination.data(), size); // warm up
                c.best = 0;
            }
            // Runs form the outer loop, so a contender's measurements are spread over the whole
            // period and a slow moment of the machine does not fall on one of them alone.
            for (int r = 0; r < run.runs; ++r) {
                for (Contender &c : contenders) {
                    const double t = SecondsPerCall(
                        [&] { c.Run(source.data(), destination.data(), size); }, run.seconds);
                    // The first run has to be taken unconditionally: best starts at zero, and no
                    // measured time would be below that.
                    c.best = r == 0 || t < c.best ? t : c.best;
                }
            }
            PrintTable(out, size, content, contenders);
            // Missing levels simply add no target, so a processor without AVX2 gets a shorter list
            // rather than failures.
            AddTargets(targets, size, content, run.threads, contenders);
            std::fflush(out);
        }
    }
    std::fprintf(out, "x copy: time over a single-thread copy of the frame; x mmx: speed over "
                      "the module's MMX pass; x 1t: speed over the same level on one thread\n");
    for (const Target &t : targets) {
        const bool met = t.atLeast ? t.measured >= t.goal : t.measured <= t.goal;
        std::fprintf(out, "target %-52s %6.2fx (%s %.1fx) %s\n", t.what.c_str(), t.measured,
                     t.atLeast ? "at least" : "at most", t.goal, met ? "met" : "MISSED");
    }
    BenchRepair(run, out);
    BenchPlanes(run, out);
    BenchCapture(run, out);
    BenchSlots(run, out);
    // The result does not depend on the targets; a missed one shows only as MISSED in the printed
    // lines.
    return true;
}

} // namespace torvane::check
