// Placeholder until the sse2 kernels are in: the plain ones stay.
#include "row_kernels.h"

namespace torvane::kernels {

void InitSse2Kernels(KernelSet &) {}

} // namespace torvane::kernels
