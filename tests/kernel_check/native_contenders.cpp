#include "native_contenders.h"

namespace torvane::check {

std::vector<NativeContender> NativeContenders(Mode mode, int threads, bool manyThreads,
                                              const std::string &suffix) {
    std::vector<NativeContender> contenders;
    for (const CpuLevel level : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
        if (level > DetectedCpuLevel()) {
            break;
        }
        for (const int count : {1, threads}) {
            FilterOptions options;
            options.mode = mode;
            options.threads = count;
            options.maxLevel = level;
            contenders.push_back(
                {std::string(CpuLevelName(level)) + " " + std::to_string(count) + "t" + suffix,
                 level, count, std::make_unique<NativeFilter>(options)});
            if (!manyThreads || threads == 1) {
                break;
            }
        }
    }
    return contenders;
}

} // namespace torvane::check
