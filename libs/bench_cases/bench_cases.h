#pragma once
// What both timing programs measure: three operations on frames of two sizes, at the
// default thresholds.
#include "filter_rule/default_thresholds.h"
#include "module/engine/frame_pass.h"

#include <cstdint>

namespace torvane::bench_cases {

struct FrameSize {
    int32_t width, height;
};
constexpr FrameSize kFrameSizes[] = {{720, 480}, {1920, 1080}};

enum class Operation { Copy, Portable, Mmx };
constexpr Operation kOperations[] = {Operation::Copy, Operation::Portable, Operation::Mmx};

// In the type the module's passes take.
constexpr int16_t kRedThreshold = kDefaultRedThreshold;
constexpr int16_t kGreenThreshold = kDefaultGreenThreshold;
constexpr int16_t kBlueThreshold = kDefaultBlueThreshold;

inline const char *OperationName(Operation operation) {
    switch (operation) {
    case Operation::Copy:
        return "copy";
    case Operation::Portable:
        return "portable";
    case Operation::Mmx:
        return "mmx";
    }
    return "?";
}

inline void RunOperation(Operation operation, const uint32_t *source, uint32_t *destination,
                         FrameSize size) {
    switch (operation) {
    case Operation::Copy:
        CopyFrameBlock(source, destination, size.height, size.width);
        break;
    case Operation::Portable:
        FilterFramePortable(kRedThreshold, kGreenThreshold, kBlueThreshold, source, destination,
                            size.width, size.height, size.width);
        break;
    case Operation::Mmx:
        FilterFrameMmx(kRedThreshold, kGreenThreshold, kBlueThreshold, source, destination,
                       size.width, size.height, size.width);
        break;
    }
}

} // namespace torvane::bench_cases
