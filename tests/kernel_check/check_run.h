#pragma once
// What one run of the check takes: the seed and the cases its random inputs come from.
#include <cstdint>

namespace torvane::check {

struct CheckRun {
    uint64_t seed = 1;
    int cases = 3000;
    int onlyCase = -1; // >= 0: that case alone

    int first() const { return onlyCase >= 0 ? onlyCase : 0; }
    int end() const { return onlyCase >= 0 ? onlyCase + 1 : cases; }
};

} // namespace torvane::check
