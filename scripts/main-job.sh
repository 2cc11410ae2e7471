#!/usr/bin/env bash
# The before/after picture: one 720x480 frame of ffmpeg's testsrc2 with one-row line noise
# added, filtered by the portable pass at the default thresholds, written to
# docs/before-after.png. Top row: noisy | filtered | what the filter took away (x8); bottom
# row: the outlined region of each, enlarged three times.
# Idempotent; when the build is current it only makes the picture again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/ensure-setup.sh"

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target inject_streaks noise_demo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=720x480
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size" -frames:v 1 \
    -f rawvideo -pix_fmt bgra - >"$work/frame.bgra"
# Shifts of 20 to 24 stay within every default threshold (red and green 24, blue 32), so
# the filter can take them out; the bars' saturated colours hide weaker ones.
"$build/tools/streaks/inject_streaks" --size "$size" --seed 7 --amplitude 20:24 \
    --streaks 30 --speckle 10 --input "$work/frame.bgra" --output "$work/noisy.bgra"
"$build/tools/noise_demo/noise_demo" --size "$size" --input "$work/noisy.bgra" \
    --difference --detail 160,40,240,100 --output "$work/before-after.png"

mkdir -p docs
mv "$work/before-after.png" docs/before-after.png
echo "main-job: wrote $root/docs/before-after.png"
echo "main-job: left noisy, middle filtered, right what the filter took away (x8);" \
    "below, the outlined region enlarged"
