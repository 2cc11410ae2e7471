// Placeholder until the avx2 kernels are in: the plain ones stay.
#include "row_kernels.h"

namespace torvane::kernels {

void InitAvx2Kernels(KernelSet &) {}

} // namespace torvane::kernels
