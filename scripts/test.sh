#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, then builds and runs every test:
# the native build with AddressSanitizer + UndefinedBehaviorSanitizer, and the
# 32-bit Windows build under Wine (own throwaway prefix and Xvfb display).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/ensure-setup.sh"

jobs=$(nproc)
echo "== native build (sanitizers)"
cmake -S . -B build/native -G Ninja -DVT_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$jobs"
ctest --test-dir build/native -j "$jobs" --output-on-failure --timeout 300

echo "== 32-bit Windows build, tests under Wine"
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build build/win32 -j "$jobs"
"$root/scripts/with-wine.sh" ctest --test-dir build/win32 -j "$jobs" --output-on-failure --timeout 300
