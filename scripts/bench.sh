#!/usr/bin/env bash
# Times the frame passes against a plain copy: the native Release build with Google
# Benchmark, then the 32-bit Windows build's own timer under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: bench.sh [BENCHMARK_OPTION...]

Builds frame_bench (CMake preset native) and frame_timing.exe (preset win32), runs
frame_bench (Google Benchmark, native x86-64), then frame_timing.exe under Wine in a
throwaway prefix. Options such as --benchmark_min_time=1 go to frame_bench.

  -h, --help   show this text
USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
esac
cd "$root"

echo "== native build (preset native, Release, x86-64)"
cmake --preset native >/dev/null
cmake --build --preset native --target frame_bench >/dev/null

echo "== 32-bit Windows build (preset win32, Release)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target frame_timing >/dev/null

echo
echo "== native: Google Benchmark"
build/native/devtools/bench/frame_bench "$@"

echo
echo "== 32-bit Windows build under Wine"
"$root/scripts/with-wine.sh" wine build/win32/devtools/bench/frame_timing.exe
