#include "plane_bench.h"

#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "native_contenders.h"
#include "torvane/native_filter.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace torvane::check {

using namespace torvane::bench_cases;
namespace {

struct PlaneContender {
    std::string name;
    std::unique_ptr<NativeFilter> filter; // null: a copy
    double best = 0;
};

} // namespace

std::vector<uint16_t> MildNoisePlane(int bitDepth) {
    const std::vector<uint32_t> frame = MakeFrame(Content::MildNoise, kPlaneWidth, kPlaneHeight);
    std::vector<uint16_t> plane(frame.size());
    const int extra = bitDepth - 8;
    for (size_t i = 0; i < frame.size(); ++i) {
        const unsigned green = (frame[i] >> 8) & 0xFF;
        plane[i] = uint16_t(green << extra | (i * 7 % 11) % (1u << extra));
    }
    return plane;
}

void BenchPlanes(const BenchRun &run, std::FILE *out) {
    std::vector<PlaneContender> contenders;
    contenders.push_back({"copy", nullptr});
    // The band mode on one thread and many; the repair mode beside it, one thread at each
    // level, at its defaults.
    for (const bool repair : {false, true}) {
        for (NativeContender &n : NativeContenders(repair ? Mode::Repair : Mode::Open, run.threads,
                                                   !repair, repair ? " rep" : "")) {
            contenders.push_back({std::move(n.name), std::move(n.filter)});
        }
    }
    std::fprintf(out,
                 "\nplanes %dx%d from the mild-noise content, threshold 24 at 8 bits (scaled "
                 "with the depth), open band; \"rep\": repair mode at its defaults\n",
                 kPlaneWidth, kPlaneHeight);
    std::fprintf(out, "%-6s %-12s %9s %9s %8s\n", "depth", "kernel", "ms/frame", "Msample/s",
                 "x copy");
    for (const int bitDepth : {8, 10, 16}) {
        const std::vector<uint16_t> wide = MildNoisePlane(bitDepth);
        const int sampleBytes = bitDepth == 8 ? 1 : 2;
        std::vector<uint8_t> source(wide.size() * size_t(sampleBytes));
        for (size_t i = 0; i < wide.size(); ++i) {
            if (sampleBytes == 1) {
                source[i] = uint8_t(wide[i]);
            } else {
                std::memcpy(&source[2 * i], &wide[i], 2);
            }
        }
        std::vector<uint8_t> destination(source.size());
        const PlaneFrame frame{source.data(),
                               kPlaneWidth * sampleBytes,
                               destination.data(),
                               kPlaneWidth * sampleBytes,
                               kPlaneWidth,
                               kPlaneHeight,
                               bitDepth};
        const int threshold = 24 << (bitDepth - 8);
        for (PlaneContender &c : contenders) {
            c.best = 0;
        }
        for (int r = 0; r < run.runs; ++r) {
            for (PlaneContender &c : contenders) {
                const double t = SecondsPerCall(
                    [&] {
                        if (c.filter == nullptr) {
                            std::memcpy(destination.data(), source.data(), source.size());
                        } else {
                            c.filter->FilterPlane(frame, threshold);
                        }
                    },
                    run.seconds);
                c.best = r == 0 || t < c.best ? t : c.best;
            }
        }
        for (const PlaneContender &c : contenders) {
            std::fprintf(out, "%-6d %-12s %9.3f %9.1f %8.2f\n", bitDepth, c.name.c_str(),
                         c.best * 1e3, double(kPlaneWidth) * kPlaneHeight / c.best / 1e6,
                         c.best / contenders[0].best);
        }
        std::fflush(out);
    }
}

} // namespace torvane::check
