#pragma once
// Tape's dropouts for the quality benchmark's interlaced clips: each lies in one field (the
// frame rows of one parity), sets every channel white or black, and may trail a tail that
// fades to the right. Frame f's damage depends only on the seed, f and the clip's size, and
// its stuck streaks also on the clip's length: they are drawn once per clip and painted on
// each frame they cover.
#include "clip_damage.h"

#include <cstdint>

namespace torvane::quality {

// kind: one of the Tape kinds; rows 1 to height - 2 only.
void AddTapeDamage(PlanarClip &clip, int frame, DamageKind kind, uint64_t seed);

// The field that a seed's worn head damages in TapeBurst and TapeMix: 0 (even rows) or 1.
int WornField(uint64_t seed);

} // namespace torvane::quality
