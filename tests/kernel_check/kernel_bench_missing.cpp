// Sanitizer builds have no benchmark contents and time nothing.
#include "kernel_bench.h"

namespace torvane::check {

bool RunKernelBench(const BenchRun &, std::FILE *out) {
    std::fprintf(out, "torvane_check: --bench needs a build without sanitizers\n");
    return false;
}

} // namespace torvane::check
