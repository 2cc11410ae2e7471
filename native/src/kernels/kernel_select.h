#pragma once
// The one place that decides which kernels run.
#include "row_kernels.h"
#include "torvane/native_filter.h"

namespace torvane::kernels {

// The init ladder: the plain kernels, then each built level up to `level` replaces the
// ones it has.
KernelSet SelectKernels(CpuLevel level);

} // namespace torvane::kernels
