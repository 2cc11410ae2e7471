#include "bench_summary.h"
#include "module/engine/spike_test.h"

#include <cstddef>

#include <algorithm>

namespace torvane::bench_cases {

namespace {

uint8_t Sample(const std::vector<uint32_t> &frame, FrameSize size, int32_t x, int32_t y,
               int channel) {
    return uint8_t(frame[size_t(y) * size_t(size.width) + size_t(x)] >> (8 * channel));
}

const Measurement *Find(const std::vector<Measurement> &measurements, const Measurement &like,
                        Operation operation) {
    for (const Measurement &m : measurements) {
        if (m.size.width == like.size.width && m.size.height == like.size.height &&
            m.content == like.content && m.operation == operation) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

double SpikeShare(const std::vector<uint32_t> &frame, FrameSize size) {
    int64_t fired = 0, tested = 0;
    for (int32_t y = 1; y <= size.height - 2; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                auto at = [&](int32_t row) { return Sample(frame, size, x, row, channel); };
                fired += IsVerticalSpike(at(std::max(y - 2, 0)), at(y - 1), at(y), at(y + 1),
                                         at(std::min(y + 2, size.height - 1)));
                ++tested;
            }
        }
    }
    return tested > 0 ? double(fired) / double(tested) : 0.0;
}

void PrintSummary(std::FILE *out, const std::vector<Measurement> &measurements) {
    std::fprintf(out, "%-10s %-11s %-9s %10s %10s %10s %10s\n", "frame", "content", "pass",
                 "ms/frame", "Mpixel/s", "x copy", "mmx gain");
    for (const Measurement &m : measurements) {
        const double pixels = double(m.size.width) * double(m.size.height);
        const Measurement *copy = Find(measurements, m, Operation::Copy);
        const Measurement *portable = Find(measurements, m, Operation::Portable);
        char frame[24];
        std::snprintf(frame, sizeof frame, "%dx%d", int(m.size.width), int(m.size.height));
        std::fprintf(out, "%-10s %-11s %-9s %10.3f %10.1f", frame, ContentName(m.content),
                     OperationName(m.operation), m.secondsPerFrame * 1e3,
                     pixels / m.secondsPerFrame / 1e6);
        if (copy != nullptr) {
            std::fprintf(out, " %10.2f", m.secondsPerFrame / copy->secondsPerFrame);
        } else {
            std::fprintf(out, " %10s", "");
        }
        if (m.operation == Operation::Mmx && portable != nullptr) {
            std::fprintf(out, " %9.2fx", portable->secondsPerFrame / m.secondsPerFrame);
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "x copy: time per frame over that of a plain copy of the same frame\n");
    std::fprintf(out, "mmx gain: portable pass time over MMX pass time\n");
}

} // namespace torvane::bench_cases
