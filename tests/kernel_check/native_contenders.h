#pragma once
// The native library as both benchmark tables time it: one filter per kernel level the
// processor has, on one thread and on many.
#include "torvane/native_filter.h"

#include <memory>
#include <string>
#include <vector>

namespace torvane::check {

struct NativeContender {
    std::string name; // "LEVEL Nt", then the suffix
    CpuLevel level;
    int threads;
    std::unique_ptr<NativeFilter> filter;
};

// In mode, at each level up to the processor's: on 1 thread, then on `threads` (when above
// 1 and manyThreads is set).
std::vector<NativeContender> NativeContenders(Mode mode, int threads, bool manyThreads,
                                              const std::string &suffix);

} // namespace torvane::check
