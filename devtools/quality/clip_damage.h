#pragma once
// Seeded damage for the quality benchmark: film grain beneath, and one-row line noise of
// several kinds on top. The same seed gives the same grain and damage on every compiler;
// frame f's depend only on the seed, f and the clip's size. The grain of a seed is the
// same whatever the damage kind, so "grain" with seed S is the reference of any damage
// kind with seed S. Damage only touches rows 1 to height - 2.
#include "planar_clip.h"

#include <cstdint>
#include <string>

namespace torvane::quality {

enum class DamageKind {
    Grain,    // the grain alone
    Standard, // streaks 8 to 128 levels off, white and black streaks, impulses
    Faint,    // streaks 3 to 12 levels off
    TwoRow,   // streaks of the standard kinds covering two adjacent rows
    Adjacent, // pairs of independent one-row streaks of the standard kinds, one row apart
    TwoApart, // pairs as Adjacent with one clean row between them
    Dropout,  // white or black one-row dropouts across the full width
    Impulse,  // single samples of one channel set to a random value, nothing else
    // Tape's dropouts on an interlaced picture, each in one field (the rows of one parity):
    TapeSingle,    // single dropouts, white or black, with a tail fading to the right
    TapeContinued, // dropouts continued on the next line of the same field: two rows apart
    TapeStuck,     // streaks at the same place over several frames (creases, clogs)
    TapeBurst,     // bursts of dropouts in one field of the clip only (a worn head)
    TapeMix,       // all four together
};

// "grain", "standard", "faint", "two-row", "adjacent", "two-apart", "dropout", "impulse",
// "tape-single", "tape-continued", "tape-stuck", "tape-burst", "tape-mix"; false for
// anything else.
bool ParseDamageKind(const std::string &text, DamageKind &kind);

// Adds grain (Gaussian: sigma 3 levels shared by the three channels plus sigma 1 each)
// unless `grain` is false, then the kind's damage. Without grain, the damage of a seed is
// the same as with it.
void DamageClip(PlanarClip &clip, DamageKind kind, uint64_t seed, bool grain = true);

} // namespace torvane::quality
