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

// The mild-noise picture panned by kPan pixels a frame, with a two-row streak every 24 rows in
// the current frame (kStreakShift levels brighter, 300 pixels long, at a place that changes
// from streak to streak): what the search along the picture's motion runs on.
constexpr int kPan = 2, kStreakShift = 60;

struct MovingFrames {
    std::vector<uint32_t> previous, current, next;
};

MovingFrames MakeMovingFrames() {
    const int wide = kSize.width + 2 * kPan;
    const std::vector<uint32_t> picture = MakeFrame(Content::MildNoise, wide, kSize.height);
    MovingFrames frames;
    for (const int offset : {2 * kPan, kPan, 0}) {
        std::vector<uint32_t> &frame = offset == 2 * kPan ? frames.previous
                                       : offset == kPan   ? frames.current
                                                          : frames.next;
        for (int y = 0; y < kSize.height; ++y) {
            for (int x = 0; x < kSize.width; ++x) {
                frame.push_back(picture[size_t(y) * size_t(wide) + size_t(x + offset)]);
            }
        }
    }
    auto *bytes = reinterpret_cast<uint8_t *>(frames.current.data());
    for (int y = 10; y + 1 < kSize.height - 1; y += 24) {
        const int x0 = (y * 37) % (kSize.width - 300);
        for (int row = y; row <= y + 1; ++row) {
            for (int x = x0; x < x0 + 300; ++x) {
                for (int c = 0; c < 3; ++c) {
                    uint8_t &b = bytes[(size_t(row) * size_t(kSize.width) + size_t(x)) * 4 + c];
                    b = uint8_t(b + kStreakShift > 255 ? 255 : b + kStreakShift);
                }
            }
        }
    }
    return frames;
}

} // namespace

void BenchRepair(const BenchRun &run, std::FILE *out) {
    FilterOptions options;
    options.threads = 1;
    std::vector<RepairContender> contenders = {{"open band", Mode::Open, false, 0},
                                               {"repair", Mode::Repair, false, 1.5},
                                               {"temporal", Mode::Repair, true, 3.0}};
    std::fprintf(out,
                 "\nrepair mode against open band mode: BGRA %dx%d, one thread, level %s, "
                 "alpha untouched; temporal: the repair mode given the frames before and after "
                 "(the same content one row up and down; on moving: the picture panned by %d "
                 "pixels a frame, its current frame with a two-row streak every 24 rows); goals: "
                 "the spatial rule at most 1.5x, with the frames around 3x; best of %d runs of %.1f s, in turn within each run\n",
                 int(kSize.width), int(kSize.height), CpuLevelName(DetectedCpuLevel()), kPan,
                 run.runs, run.seconds);
    std::fprintf(out, "%-11s %-10s %9s %10s\n", "content", "mode", "ms/frame", "x open band");
    std::vector<std::string> verdicts;
    std::vector<std::unique_ptr<NativeFilter>> owned;
    for (const RepairContender &c : contenders) {
        options.mode = c.mode;
        owned.push_back(std::make_unique<NativeFilter>(options));
    }
    const ptrdiff_t stride = ptrdiff_t(kSize.width) * 4;
    std::vector<uint32_t> destination(size_t(kSize.width) * size_t(kSize.height));
    auto *written = reinterpret_cast<uint8_t *>(destination.data());
    // Times the contenders on one frame and its frames around.
    const auto timeContent = [&](const char *name, const uint8_t *source,
                                 const NeighbourFrames &around, double temporalGoal) {
        const PackedFrame frame{source, stride, written, stride, kSize.width, kSize.height};
        contenders[2].goal = temporalGoal;
        for (int r = 0; r < run.runs; ++r) {
            for (size_t k = 0; k < contenders.size(); ++k) {
                NativeFilter &filter = *owned[k];
                const NeighbourFrames neighbours =
                    contenders[k].temporal ? around : NeighbourFrames();
                const double t = SecondsPerCall(
                    [&] { filter.FilterPacked(frame, PackedThresholds(), neighbours); },
                    run.seconds);
                KeepBest(contenders[k].best, t, r);
            }
        }
        const double open = contenders[0].best;
        for (const RepairContender &c : contenders) {
            std::fprintf(out, "%-11s %-10s %9.3f %10.2f\n", name, c.name, c.best * 1e3,
                         c.best / open);
        }
        for (const RepairContender &c : contenders) {
            if (c.goal == 0) {
                continue;
            }
            const double ratio = c.best / open;
            char line[160];
            std::snprintf(line, sizeof line, "target %-52s %6.2fx (at most %.1fx) %s",
                          (std::string(name) + ": " + c.name + " time over open band").c_str(),
                          ratio, c.goal, ratio <= c.goal ? "met" : "MISSED");
            verdicts.push_back(line);
        }
        std::fflush(out);
    };
    for (const Content content : kContents) {
        // Rows 1 to height of a frame two rows higher; rows 0 and 2 on are the frames around.
        const std::vector<uint32_t> rows = MakeFrame(content, kSize.width, kSize.height + 2);
        const auto *bytes = reinterpret_cast<const uint8_t *>(rows.data());
        timeContent(ContentName(content), bytes + stride,
                    {bytes, stride, bytes + 2 * stride, stride}, 3.0);
    }
    const MovingFrames moving = MakeMovingFrames();
    const auto bytesOf = [](const std::vector<uint32_t> &frame) {
        return reinterpret_cast<const uint8_t *>(frame.data());
    };
    timeContent("moving", bytesOf(moving.current),
                {bytesOf(moving.previous), stride, bytesOf(moving.next), stride}, 3.0);
    for (const std::string &v : verdicts) {
        std::fprintf(out, "%s\n", v.c_str());
    }
}

} // namespace torvane::check
