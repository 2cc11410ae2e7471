#pragma once
// The draws the benchmark's damage kinds share: counts with a fractional expectation and
// log-uniform sizes, from the seeded generator.
#include "seeded_random/split_mix.h"

#include <algorithm>
#include <cmath>

namespace torvane::quality {

// A count with a fractional expectation: the whole part, plus one with the fraction's
// probability.
inline int DrawCount(seeded_random::SplitMix &random, double expected) {
    const double whole = std::floor(expected);
    return int(whole) + (random.Unit() < expected - whole ? 1 : 0);
}

// lo to hi, both included, log-uniform.
inline int LogUniform(seeded_random::SplitMix &random, int lo, int hi) {
    const double value = std::exp(std::log(double(lo)) +
                                  random.Unit() * (std::log(double(hi) + 1.0) - std::log(lo)));
    return std::min(hi, std::max(lo, int(value)));
}

} // namespace torvane::quality
