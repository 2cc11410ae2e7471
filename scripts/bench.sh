#!/usr/bin/env bash
# Times the frame passes against a plain copy: a native Release build with Google
# Benchmark, then the 32-bit Windows build's own timer under Wine. Each build has its own
# folder (build/bench-native, build/bench-win32). Extra arguments go to the native program.
#   scripts/bench.sh [--benchmark_min_time=1 ...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

echo "== native build (Release, x86-64)"
cmake -S . -B build/bench-native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_SANITIZE=OFF \
    -DVT_BENCHMARKS=ON >/dev/null
cmake --build build/bench-native -j "$jobs" --target frame_bench >/dev/null

echo "== 32-bit Windows build (Release)"
cmake -S . -B build/bench-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_BENCHMARKS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build build/bench-win32 -j "$jobs" --target frame_timing >/dev/null

echo
echo "== native: Google Benchmark"
build/bench-native/tools/bench/frame_bench "$@"

echo
echo "== 32-bit Windows build under Wine"
"$root/scripts/with-wine.sh" wine build/bench-win32/tools/bench/frame_timing.exe
