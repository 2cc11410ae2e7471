#pragma once
// A small seeded generator with a fixed definition, so a seed gives the same noise with
// every compiler and standard library.
#include <cstdint>

namespace torvane::seeded_random {

struct SplitMix {
    uint64_t state;

    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in lo..hi, both included; lo <= hi.
    int32_t Between(int32_t lo, int32_t hi) {
        const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
        return int32_t(int64_t(lo) + int64_t(((Next() >> 32) * span) >> 32));
    }

    // Uniform in [0, 1).
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

// The generator for one frame of a stream: frames differ, and each depends only on the
// seed and its index, never on the frames before it.
inline SplitMix FrameGenerator(uint64_t seed, uint64_t frameIndex) {
    SplitMix mixSeed{seed};
    SplitMix mixIndex{frameIndex ^ 0xD1B54A32D192ED03ull};
    return SplitMix{mixSeed.Next() ^ mixIndex.Next()};
}

} // namespace torvane::seeded_random
