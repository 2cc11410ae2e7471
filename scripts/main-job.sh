#!/usr/bin/env bash
# The main job, from a fresh machine: set up, build the module with the command-line host
# (32-bit Windows) and the line-noise injector (native), make a sample clip with one-row
# line noise, clean it through the module under Wine, and show a frame before and after.
#   out/sample-noisy.mkv     the sample: testsrc2, streaks and line noise, a tone
#   out/sample-cleaned.mkv   the same through the module (lossless, FFV1)
#   docs/before-after.png    one frame before and after, and a detail enlarged
# Idempotent; when the builds are current it only makes the clips and the picture again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

"$root/scripts/ensure-setup.sh"

windows=build/main-win32
native=build/main-native
echo "main-job: building the module and frame_host (32-bit Windows, Release)"
cmake -S . -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build "$windows" --target frame_host
echo "main-job: building inject_streaks (native, Release)"
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVT_SANITIZE=OFF >/dev/null
cmake --build "$native" --target inject_streaks

mkdir -p out docs
noisy=out/sample-noisy.mkv
cleaned=out/sample-cleaned.mkv
"$root/scripts/make-sample-clip.sh" --inject-streaks "$native/tools/streaks/inject_streaks" "$noisy"
"$root/scripts/clean-video.sh" --host "$windows/tools/frame_host/frame_host.exe" --lossless \
    "$noisy" "$cleaned"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frame 45 of each, whole with the detail outlined, and the detail enlarged four times
# without smoothing, so that single rows stay single rows.
frame=45
detail_w=180 detail_h=90 detail_x=170 detail_y=10
for name in noisy cleaned; do
    ffmpeg -nostdin -hide_banner -loglevel error -i "file:$root/out/sample-$name.mkv" \
        -vf "select=eq(n\,$frame)" -frames:v 1 -f image2 "file:$work/$name.png"
    convert "$work/$name.png" -crop "${detail_w}x${detail_h}+${detail_x}+${detail_y}" +repage \
        -filter point -resize 400% "$work/$name-detail.png"
    convert "$work/$name.png" -fill none -stroke white -strokewidth 2 \
        -draw "rectangle $detail_x,$detail_y $((detail_x + detail_w - 1)),$((detail_y + detail_h - 1))" \
        "$work/$name-outlined.png"
done
caption() {
    convert -background '#202020' -fill white -font DejaVu-Sans -pointsize 22 -size 720x36 \
        -gravity center "label:$1" "$2"
}
caption "before: one-row streaks and line noise" "$work/before-caption.png"
caption "after: through the module, default thresholds" "$work/after-caption.png"
convert \( "$work/before-caption.png" "$work/noisy-outlined.png" "$work/noisy-detail.png" -append \) \
    \( "$work/after-caption.png" "$work/cleaned-outlined.png" "$work/cleaned-detail.png" -append \) \
    -background '#202020' -splice 0x0 +append -strip "$work/before-after.png"
mv -f "$work/before-after.png" docs/before-after.png

echo "main-job: wrote $root/$noisy, $root/$cleaned and $root/docs/before-after.png"
echo "main-job: left the noisy frame, right the cleaned one; below each, the outlined part" \
    "enlarged four times"
