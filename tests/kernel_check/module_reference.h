#pragma once
// What the 32-bit module's own passes (module/engine/, built natively) give for a case: its
// portable pass for the closed band, its MMX pass for the open band. Packed pixels of
// any order go through as BGRA; an 8-bit plane as the blue bytes of BGRA pixels.
#include "check_case.h"

#include <cstdint>
#include <vector>

namespace torvane::check {

// Whether the module can filter the case: packed with the fourth byte untouched, or an
// 8-bit plane; and not empty.
bool ModuleTakes(const CheckCase &c);

// The filtered samples, in the case's layout (rows of samplesPerRow).
std::vector<uint16_t> ModuleFiltered(const CheckCase &c);

} // namespace torvane::check
