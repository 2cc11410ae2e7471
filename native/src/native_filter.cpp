#include "torvane/native_filter.h"

#include "cpu/cpu_level.h"
#include "frame/row_walk.h"
#include "kernels/kernel_select.h"
#include "kernels/repair_rule.h"
#include "motion/motion_repair.h"
#include "threads/stripe_count.h"
#include "threads/stripe_pool.h"

#include <thread>

namespace torvane {
namespace {

constexpr int kMaxThreads = 256;

int ThreadCount(int asked) {
    if (asked <= 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        asked = cores == 0 ? 1 : int(cores);
    }
    return asked > kMaxThreads ? kMaxThreads : asked;
}

int Clamp(int value, int lo, int hi) {
    return value < lo ? lo : value > hi ? hi : value;
}

kernels::BytePattern PackedPattern(const PackedThresholds &thresholds) {
    kernels::BytePattern pattern{};
    for (int position = 0; position < 4; ++position) {
        pattern.threshold[position] = uint8_t(Clamp(thresholds.byByte[position], 0, 255));
        pattern.writable[position] = position == thresholds.untouchedByte ? 0x00 : 0xFF;
    }
    return pattern;
}

kernels::BytePattern PlanePattern(int threshold) {
    const uint8_t value = uint8_t(Clamp(threshold, 0, 255));
    return {{value, value, value, value}, {0xFF, 0xFF, 0xFF, 0xFF}};
}

} // namespace

static_assert(kMaxRepairRunLength == kernels::kMaxRunLength);

struct NativeFilter::Impl {
    Mode mode;
    RepairSettings repair;
    CpuLevel level;
    kernels::KernelSet kernels;
    StripePool pool;

    Impl(const FilterOptions &options)
        : mode(options.mode), repair(options.repair),
          level(cpu::LowerLevel(DetectedCpuLevel(), options.maxLevel)),
          kernels(kernels::SelectKernels(level)), pool(ThreadCount(options.threads)) {}

    int Band() const { return mode == Mode::Closed ? kernels::kClosedBand : kernels::kOpenBand; }

    // Stripes of whole rows (threads/stripe_count.h); with a repair rule, each stripe's rows
    // then go through the motion-compensated step (motion/motion_repair.h).
    template <class Sample, class RowKernel>
    void Walk(const SampleFrame &frame, const RowKernel &kernel,
              const kernels::RepairRule *motionRule = nullptr) {
        const int stripes = StripeCount(
            frame.height, size_t(frame.samplesPerRow) * size_t(frame.sampleBytes), pool.threads());
        pool.Run(stripes, [&](int stripe) {
            const int first = int(int64_t(frame.height) * stripe / stripes);
            const int end = int(int64_t(frame.height) * (stripe + 1) / stripes);
            WalkRows<Sample>(frame, first, end, kernel);
            if (motionRule != nullptr) {
                motion::RepairMovedStreaks(frame, *motionRule, first, end);
            }
        });
    }

    // step: 4 for packed pixels, 1 for a plane.
    void FilterBytes(const SampleFrame &frame, const kernels::BytePattern &pattern, int step) {
        if (mode == Mode::Repair) {
            const kernels::RepairRule rule =
                kernels::MakeRepairRule(repair, 8, pattern.writable, step);
            const kernels::ByteRepairKernel kernel = kernels.byteRepair;
            Walk<uint8_t>(
                frame,
                [&](const kernels::ByteRows &rows, int count, uint8_t *out) {
                    kernel(rows, rule, count, out);
                },
                &rule);
            return;
        }
        const kernels::ByteRowKernel kernel = kernels.byteRow[Band()];
        Walk<uint8_t>(frame, [&](const kernels::ByteRows &rows, int count, uint8_t *out) {
            kernel(rows, pattern, count, out);
        });
    }

    void FilterWords(const SampleFrame &frame, kernels::WordBand band, int bitDepth) {
        if (mode == Mode::Repair) {
            const kernels::RepairRule rule =
                kernels::MakeRepairRule(repair, bitDepth, {0xFF, 0xFF, 0xFF, 0xFF}, 1);
            const kernels::WordRepairKernel kernel = kernels.wordRepair;
            Walk<uint16_t>(
                frame,
                [&](const kernels::WordRows &rows, int count, uint16_t *out) {
                    kernel(rows, rule, count, out);
                },
                &rule);
            return;
        }
        const kernels::WordRowKernel kernel = kernels.wordRow[Band()];
        Walk<uint16_t>(frame, [&](const kernels::WordRows &rows, int count, uint16_t *out) {
            kernel(rows, band, count, out);
        });
    }
};

NativeFilter::NativeFilter(const FilterOptions &options) : impl_(new Impl(options)) {}

NativeFilter::~NativeFilter() = default;

namespace {

// The neighbours as the frame walk reads them: only in the repair mode.
void AddNeighbours(SampleFrame &samples, const NeighbourFrames &neighbours, Mode mode) {
    if (mode != Mode::Repair) {
        return;
    }
    samples.previous = static_cast<const unsigned char *>(neighbours.previous);
    samples.previousStride = neighbours.previousStride;
    samples.next = static_cast<const unsigned char *>(neighbours.next);
    samples.nextStride = neighbours.nextStride;
    samples.twoBefore = static_cast<const unsigned char *>(neighbours.twoBefore);
    samples.twoBeforeStride = neighbours.twoBeforeStride;
    samples.twoAfter = static_cast<const unsigned char *>(neighbours.twoAfter);
    samples.twoAfterStride = neighbours.twoAfterStride;
}

} // namespace

bool NativeFilter::FilterPacked(const PackedFrame &frame, const PackedThresholds &thresholds,
                                const NeighbourFrames &neighbours) {
    if (frame.width < 0 || frame.width > (1 << 28) || thresholds.untouchedByte < -1 ||
        thresholds.untouchedByte > 3) {
        return false;
    }
    SampleFrame samples{frame.source,
                        frame.sourceStride,
                        frame.destination,
                        frame.destinationStride,
                        frame.width * 4,
                        frame.height,
                        1};
    AddNeighbours(samples, neighbours, impl_->mode);
    if (!IsUsableFrame(samples) || !AreUsableNeighbours(samples)) {
        return false;
    }
    if (!IsEmptyFrame(samples)) {
        impl_->FilterBytes(samples, PackedPattern(thresholds), 4);
    }
    return true;
}

bool NativeFilter::FilterPlane(const PlaneFrame &frame, int threshold,
                               const NeighbourFrames &neighbours) {
    if (frame.bitDepth < 8 || frame.bitDepth > 16) {
        return false;
    }
    const int sampleBytes = frame.bitDepth == 8 ? 1 : 2;
    SampleFrame samples{static_cast<const unsigned char *>(frame.source),
                        frame.sourceStride,
                        static_cast<unsigned char *>(frame.destination),
                        frame.destinationStride,
                        frame.width,
                        frame.height,
                        sampleBytes};
    AddNeighbours(samples, neighbours, impl_->mode);
    if (!IsUsableFrame(samples) || !AreUsableNeighbours(samples)) {
        return false;
    }
    if (IsEmptyFrame(samples)) {
        return true;
    }
    if (sampleBytes == 1) {
        impl_->FilterBytes(samples, PlanePattern(threshold), 1);
    } else {
        const int maxValue = (1 << frame.bitDepth) - 1;
        impl_->FilterWords(samples, {uint16_t(Clamp(threshold, 0, maxValue)), uint16_t(maxValue)},
                           frame.bitDepth);
    }
    return true;
}

Mode NativeFilter::mode() const {
    return impl_->mode;
}

CpuLevel NativeFilter::level() const {
    return impl_->level;
}

int NativeFilter::threads() const {
    return impl_->pool.threads();
}

const char *ModeName(Mode mode) {
    switch (mode) {
    case Mode::Closed:
        return "closed";
    case Mode::Repair:
        return "repair";
    default:
        return "open";
    }
}

bool ParseModeName(const std::string &text, Mode &mode) {
    for (const Mode candidate : {Mode::Open, Mode::Closed, Mode::Repair}) {
        if (text == ModeName(candidate)) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

} // namespace torvane
