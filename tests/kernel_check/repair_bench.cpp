#include "repair_bench.h"

#include "bench_cases/bench_cases.h"
#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "torvane/native_filter.h"

#include <memory>
#include <string>
#include <vector>

namespace torvane::check {

using namespace torvane::bench_cases;
namespace {

constexpr FrameSize kSize = {1920, 1080};

struct RepairContender {
    const char *name;
    Mode mode;
    bool temporal; // with the frames before and after
    double goal;   // at most this many times the open band's time (0: none)
    double best = 0;
};

} // namespace

void BenchRepair(const BenchRun &run, std::FILE *out) {
    FilterOptions options;
    options.threads = 1;
    std::vector<RepairContender> contenders = {{"open band", Mode::Open, false, 0},
                                               {"repair", Mode::Repair, false, 1.5},
                                               {"temporal", Mode::Repair, true, 2.0}};
    std::fprintf(out,
                 "\nrepair mode against open band mode: BGRA %dx%d, one thread, level %s, "
                 "alpha untouched; temporal: the repair mode given the frames before and after "
                 "(the same content one row up and down); best of %d runs of %.1f s, in turn "
                 "within each run\n",
                 int(kSize.width), int(kSize.height), CpuLevelName(DetectedCpuLevel()), run.runs,
                 run.seconds);
    std::fprintf(out, "%-11s %-10s %9s %10s\n", "content", "mode", "ms/frame", "x open band");
    std::vector<std::string> verdicts;
    for (const Content content : kContents) {
        // Rows 1 to height of a frame two rows higher; rows 0 and 2 on are the frames around.
        const std::vector<uint32_t> rows = MakeFrame(content, kSize.width, kSize.height + 2);
        std::vector<uint32_t> destination(size_t(kSize.width) * size_t(kSize.height));
        const ptrdiff_t stride = ptrdiff_t(kSize.width) * 4;
        const auto *bytes = reinterpret_cast<const uint8_t *>(rows.data());
        const PackedFrame frame{bytes + stride, stride,
                                reinterpret_cast<uint8_t *>(destination.data()), stride,
                                kSize.width, kSize.height};
        const NeighbourFrames around{bytes, stride, bytes + 2 * stride, stride};
        std::vector<std::unique_ptr<NativeFilter>> owned;
        for (const RepairContender &c : contenders) {
            options.mode = c.mode;
            owned.push_back(std::make_unique<NativeFilter>(options));
        }
        for (int r = 0; r < run.runs; ++r) {
            for (size_t k = 0; k < contenders.size(); ++k) {
                NativeFilter &filter = *owned[k];
                const NeighbourFrames neighbours =
                    contenders[k].temporal ? around : NeighbourFrames();
                const double t = SecondsPerCall(
                    [&] { filter.FilterPacked(frame, PackedThresholds(), neighbours); },
                    run.seconds);
                contenders[k].best = r == 0 || t < contenders[k].best ? t : contenders[k].best;
            }
        }
        const double open = contenders[0].best;
        for (const RepairContender &c : contenders) {
            std::fprintf(out, "%-11s %-10s %9.3f %10.2f\n", ContentName(content), c.name,
                         c.best * 1e3, c.best / open);
        }
        for (const RepairContender &c : contenders) {
            if (c.goal == 0) {
                continue;
            }
            const double ratio = c.best / open;
            char line[160];
            std::snprintf(line, sizeof line, "target %-52s %6.2fx (at most %.1fx) %s",
                          (std::string(ContentName(content)) + ": " + c.name +
                           " time over open band")
                              .c_str(),
                          ratio, c.goal, ratio <= c.goal ? "met" : "MISSED");
            verdicts.push_back(line);
        }
        std::fflush(out);
    }
    for (const std::string &v : verdicts) {
        std::fprintf(out, "%s\n", v.c_str());
    }
}

} // namespace torvane::check
