#pragma once
// The random bit-exact comparison: every case through the plain reference (against the
// module's passes where they take it), then through every kernel level this processor runs
// at several thread counts, against the plain reference; also that only the rows' samples
// are written. Prints the first difference of a failing case with all it takes to rerun it.
#include <cstdint>
#include <cstdio>

namespace torvane::check {

struct CheckRun {
    uint64_t seed = 1;
    int cases = 3000;
    int onlyCase = -1; // >= 0: that case alone
};

// True when every case matched.
bool RunExactCheck(const CheckRun &run, std::FILE *out);

} // namespace torvane::check
