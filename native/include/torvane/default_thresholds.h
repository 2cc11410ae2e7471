#pragma once
// The thresholds where none is given, in 8-bit levels: the module's own defaults, for every
// program outside the module (the native library's defaults, the frei0r plug-in, torvane,
// the benchmarks and the quality tools). The module's settings record keeps its own copy;
// tests/native holds the two equal. Constants only, so that the 32-bit Windows build's
// benchmarks read them too without the native library.

namespace torvane {

constexpr int kDefaultRedThreshold = 24;
constexpr int kDefaultGreenThreshold = 24;
constexpr int kDefaultBlueThreshold = 32;

} // namespace torvane
