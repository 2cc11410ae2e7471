#pragma once
// The random bit-exact comparison, in two parts. First the kernels one by one
// (slot_check.h), each against the plain reference's on random rows. Then whole frames:
// every case through the plain reference (against the module's passes where they take it),
// then through every kernel level this processor runs at several thread counts, against the
// plain reference; also that only the rows' samples are written. Prints the first
// difference of a failing case with all it takes to rerun it.
#include "check_run.h"

#include <cstdio>

namespace torvane::check {

// True when every kernel and every case matched.
bool RunExactCheck(const CheckRun &run, std::FILE *out);

} // namespace torvane::check
