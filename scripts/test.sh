#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, then builds and runs every test: the
# native build with AddressSanitizer + UndefinedBehaviorSanitizer, the Debian packages of the
# plain native build, each unpacked alone, the OBS filter in libobs (plain build), and the
# 32-bit Windows build under Wine (own throwaway prefix and Xvfb display).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: test.sh

Sets up the machine if needed (scripts/ensure-setup.sh), then builds and tests the CMake
presets native-asan (sanitizers) and win32 (tests under Wine, in a throwaway prefix):
build/native-asan and build/win32; and makes the Debian packages from the preset native
(scripts/package.sh, into out/) and tests each unpacked alone, the main one's tree with
ffmpeg, melt, torvane and both editors, and the OBS filter in libobs in that build. CTEST_PARALLEL_LEVEL sets how many tests run at once
(default: one per processor), CMAKE_BUILD_PARALLEL_LEVEL the build's jobs.

  -h, --help   show this text
USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") ;;
*) echo "test.sh: unknown option $1 (try --help)" >&2; exit 1 ;;
esac
cd "$root"

"$root/scripts/ensure-setup.sh"

jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# The Windows build first: torvane's module engine tests in the native build run its
# frame_host.exe and module under Wine.
echo "== 32-bit Windows build (preset win32)"
cmake --preset win32 >/dev/null
cmake --build --preset win32

echo "== native build with sanitizers (preset native-asan)"
cmake --preset native-asan -DTORVANE_FRAME_HOST="$root/build/win32/tools/frame_host/frame_host.exe" >/dev/null
cmake --build --preset native-asan
ctest --preset native-asan -j "$jobs"

echo "== the Debian packages (preset native), each unpacked alone"
# Built from a tree that would install the module engine too: the package must leave it out.
cmake --preset native -DTORVANE_FRAME_HOST="$root/build/win32/tools/frame_host/frame_host.exe" >/dev/null
package_log=$(mktemp)
"$root/scripts/package.sh" | tee "$package_log"
deb_options=()
while read -r deb; do
    deb_options+=(--deb "$deb")
done < <(sed '1,/^package: wrote$/d' "$package_log")
rm -f "$package_log"
timeout 900 bash "$root/tests/packaging/package_test.sh" "${deb_options[@]}" \
    --inject-streaks "$root/build/native/devtools/streaks/inject_streaks" --obs-filter

echo "== the OBS filter in libobs (preset native: libobs is no sanitizer build)"
cmake --build --preset native --target obs_filter_test
ctest --test-dir "$root/build/native" -R '^obs_filter_in_libobs$' --output-on-failure

echo "== tests of the 32-bit Windows build under Wine (preset win32)"
"$root/scripts/with-wine.sh" ctest --preset win32 -j "$jobs"
