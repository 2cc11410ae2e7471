#pragma once
// The kernels one by one: for each level of the init ladder and each slot of its kernel
// set, a kernel its init put there in place of the level below's is compared alone with
// the plain reference's on random rows (row_case.h), bit for bit, and reported by name;
// a level that lists a slot but leaves it as the level below had it fails, and so does one
// that replaces a slot it does not list.
#include "check_run.h"
#include "kernels/kernel_select.h"

#include <cstdio>
#include <vector>

namespace torvane::check {

// One level of the ladder as the check sees it: the set of the levels below it, what its
// init made of that, and the slots it lists.
struct LevelKernels {
    CpuLevel level;
    kernels::KernelSet below, set;
    kernels::SlotMask fills;
};

// The ladder's steps up to `highest`, climbed one at a time.
std::vector<LevelKernels> ClimbLadder(const kernels::Ladder &ladder, CpuLevel highest);

// Every slot of every level of `levels` (the first, the plain reference's), one report
// line each; true when every one passed.
bool CheckKernelsOneByOne(const std::vector<LevelKernels> &levels, const CheckRun &run,
                          std::FILE *out);

// The ladder's levels up to `highest` so; the others reported as not checked.
bool CheckLadder(const kernels::Ladder &ladder, CpuLevel highest, const CheckRun &run,
                 std::FILE *out);

} // namespace torvane::check
