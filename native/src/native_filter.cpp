#include "torvane/native_filter.h"

#include "cpu/cpu_level.h"
#include "frame/fields_agree.h"
#include "frame/row_walk.h"
#include "kernels/kernel_select.h"
#include "kernels/repair_rule.h"
#include "motion/motion_repair.h"
#include "threads/stripe_count.h"
#include "threads/stripe_pool.h"

#include <thread>
#include <vector>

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

// Rows of one field of a frame (every other row from row `field`) as a frame of their own;
// the frames around likewise.
const unsigned char *FieldStart(const unsigned char *base, ptrdiff_t stride, int field) {
    return base == nullptr ? nullptr : base + stride * field;
}

SampleFrame FieldOf(const SampleFrame &frame, int field, unsigned char *destination,
                    ptrdiff_t destinationStride) {
    SampleFrame rows = frame;
    rows.source = frame.source + frame.sourceStride * field;
    rows.sourceStride = frame.sourceStride * 2;
    rows.destination = destination + destinationStride * field;
    rows.destinationStride = destinationStride * 2;
    rows.height = (frame.height - field + 1) / 2;
    rows.previous = FieldStart(frame.previous, frame.previousStride, field);
    rows.previousStride = frame.previousStride * 2;
    rows.next = FieldStart(frame.next, frame.nextStride, field);
    rows.nextStride = frame.nextStride * 2;
    rows.twoBefore = FieldStart(frame.twoBefore, frame.twoBeforeStride, field);
    rows.twoBeforeStride = frame.twoBeforeStride * 2;
    rows.twoAfter = FieldStart(frame.twoAfter, frame.twoAfterStride, field);
    rows.twoAfterStride = frame.twoAfterStride * 2;
    return rows;
}

} // namespace

static_assert(kMaxRepairRunLength == kernels::kMaxRunLength);

struct NativeFilter::Impl {
    Mode mode;
    RepairSettings repair;
    CpuLevel level;
    kernels::KernelSet kernels;
    StripePool pool;
    // An interlaced frame's repair by field, beside the whole frame's: kept from frame to
    // frame, grown only for a larger frame.
    std::vector<unsigned char> byField;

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

    // The repair: of the whole frame, and for an interlaced frame also of each field, with
    // the unit both agree on (frame/fields_agree.h).
    template <class Sample, class RowKernel>
    void Repair(const SampleFrame &frame, const kernels::RepairRule &rule, int bitDepth,
                const RowKernel &kernel) {
        Walk<Sample>(frame, kernel, &rule);
        if (!repair.interlaced) {
            return;
        }
        const ptrdiff_t rowBytes = ptrdiff_t(frame.samplesPerRow) * frame.sampleBytes;
        const size_t bytes = size_t(rowBytes) * size_t(frame.height);
        if (byField.size() < bytes) {
            byField.resize(bytes);
        }
        for (int field = 0; field < 2; ++field) {
            Walk<Sample>(FieldOf(frame, field, byField.data(), rowBytes), kernel, &rule);
        }
        const int scale = bitDepth - 8;
        FieldsAgreeRule choice{byField.data(),      rowBytes,
                               rule.step,           {},
                               rule.wholePixels,    rule.minHeight,
                               kLoneMove << scale,  kStillAgree << scale,
                               kFieldsDiffer << scale};
        for (int position = 0; position < 4; ++position) {
            choice.writable[position] = rule.writable[position];
        }
        const int stripes = StripeCount(frame.height, size_t(rowBytes), pool.threads());
        pool.Run(stripes, [&](int stripe) {
            const int first = int(int64_t(frame.height) * stripe / stripes);
            const int end = int(int64_t(frame.height) * (stripe + 1) / stripes);
            ChooseByFieldsAgree(frame, choice, first, end);
        });
    }

    // step: 4 for packed pixels, 1 for a plane.
    void FilterBytes(const SampleFrame &frame, const kernels::BytePattern &pattern, int step) {
        if (mode == Mode::Repair) {
            const kernels::RepairRule rule =
                kernels::MakeRepairRule(repair, 8, pattern.writable, step);
            const kernels::ByteRepairKernel kernel = kernels.byteRepair;
            Repair<uint8_t>(frame, rule, 8,
                            [&](const kernels::ByteRows &rows, int count, uint8_t *out) {
                                kernel(rows, rule, count, out);
                            });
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
            Repair<uint16_t>(frame, rule, bitDepth,
                             [&](const kernels::WordRows &rows, int count, uint16_t *out) {
                                 kernel(rows, rule, count, out);
                             });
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
