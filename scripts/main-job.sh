#!/usr/bin/env bash
# The main job, from a fresh machine: set up, build torvane and the module with its
# command-line host, make a 10-bit 4:2:2 sample clip with one-row line noise, clean it with
# torvane in its own format, clean a BGRA copy with both engines and compare them, and show
# a frame before and after.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: main-job.sh

Sets up the machine if needed (scripts/ensure-setup.sh), builds the presets win32
(the module, frame_host) and native (torvane, inject_streaks), then writes
  out/sample-noisy.mkv          the sample: testsrc2 with streaks and line noise, a tone,
                                10-bit 4:2:2 (yuv422p10) as a tape capture is stored
  out/sample-cleaned.mkv        the sample cleaned by torvane (native library, open band:
                                the module's rule) in its own format, everything else
                                kept (lossless, FFV1)
  out/sample-noisy-bgra.mkv     the same pictures and noise in 8-bit BGRA
  out/sample-cleaned-native.mkv   that, cleaned by torvane's native library (open band)
  out/sample-cleaned-module.mkv   that, cleaned through the module under Wine
  docs/before-after.png         frame 45 before and after, and a detail enlarged
and says whether the two engines' clips match frame for frame. The module engine's Wine
prefix is torvane's own (TORVANE_WINEPREFIX, else in the user's cache folder), made on
the first run. When the builds are current it only makes the clips and the picture again.

  -h, --help   show this text
USAGE
}
die() {
    echo "main-job: $*" >&2
    exit 1
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") ;;
*) die "unknown option $1 (try --help)" ;;
esac
cd "$root"

"$root/scripts/ensure-setup.sh"

echo "main-job: building the module and frame_host (preset win32)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target frame_host
echo "main-job: building torvane and inject_streaks (preset native)"
cmake --preset native >/dev/null
cmake --build --preset native --target torvane inject_streaks

torvane=build/native/tools/torvane/torvane
host=build/win32/tools/frame_host/frame_host.exe
inject=build/native/devtools/streaks/inject_streaks
mkdir -p out docs
noisy=out/sample-noisy.mkv
cleaned=out/sample-cleaned.mkv
"$root/scripts/make-sample-clip.sh" --inject-streaks "$inject" "$noisy"
"$torvane" --mode open "$noisy" "$cleaned"

noisy_bgra=out/sample-noisy-bgra.mkv
native=out/sample-cleaned-native.mkv
module=out/sample-cleaned-module.mkv
"$root/scripts/make-sample-clip.sh" --inject-streaks "$inject" --format bgra "$noisy_bgra"
"$torvane" --mode open "$noisy_bgra" "$native"
"$torvane" --engine module --host "$host" "$noisy_bgra" "$module"

# Frame for frame: the decoded pictures' checksums, time stamps aside.
frame_sums() {
    ffmpeg -nostdin -hide_banner -loglevel error -i "file:$1" -map 0:v -f framemd5 - |
        awk -F', *' '!/^#/ { print $NF }'
}
native_sums=$(frame_sums "$native")
frames=$(grep -c . <<<"$native_sums" || true)
[ "$frames" -gt 0 ] || die "no frames in $native"
if [ "$native_sums" = "$(frame_sums "$module")" ]; then
    echo "main-job: the native library and the module under Wine match frame for frame" \
        "($frames of $frames frames)"
else
    die "the native library's and the module's clips differ ($native, $module)"
fi

# before-after.sh moves the picture into place only once it is drawn, so a failed drawing
# cannot pass for the old one.
"$root/scripts/before-after.sh" --frame 45 \
    --before-caption "before: one-row streaks and line noise" \
    --after-caption "after: torvane --mode open, default thresholds" \
    "$noisy" "$cleaned" docs/before-after.png

echo "main-job: wrote $root/$noisy and $root/$cleaned, the BGRA clips $root/$noisy_bgra," \
    "$root/$native and $root/$module, and $root/docs/before-after.png"
echo "main-job: in the picture, left the noisy frame, right the cleaned one; below each," \
    "the outlined part enlarged four times"
