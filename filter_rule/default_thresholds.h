#pragma once
// The thresholds where none is given, in 8-bit levels: for RGB the module's own defaults, for
// every program outside the module (the native library's defaults, the frei0r plug-in, torvane,
// the benchmarks and the quality tools). The module's settings record keeps its own copy;
// tests/native holds the two equal. Constants only, so that the 32-bit Windows build's
// benchmarks read them too without the native library; sample_roles.h gives each role its one.

namespace torvane {

constexpr int kDefaultRedThreshold = 24;
constexpr int kDefaultGreenThreshold = 24;
constexpr int kDefaultBlueThreshold = 32;

// For YUV, measured with scripts/torvane-thresholds.sh (BGRA streaks turned into 10-bit
// 4:2:2): the best luma threshold is 20 for streaks of 10 to 22 and 32 for 16 to 40, the best
// chroma one about two thirds of it, since a streak shifts chroma less than luma.
constexpr int kDefaultLumaThreshold = 24;
constexpr int kDefaultChromaThreshold = 16;

} // namespace torvane
