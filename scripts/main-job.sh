#!/usr/bin/env bash
# The main job, from a fresh machine: set up, build the module with the command-line host
# (32-bit Windows) and the line-noise injector (native), make a sample clip with one-row
# line noise, clean it through the module under Wine, and show a frame before and after.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: main-job.sh

Sets up the machine if needed (scripts/ensure-setup.sh), builds the presets win32
(the module, frame_host) and native (inject_streaks), then writes
  out/sample-noisy.mkv     the sample: testsrc2, streaks and line noise, a tone
  out/sample-cleaned.mkv   the same through the module under Wine (lossless, FFV1)
  docs/before-after.png    frame 45 before and after, and a detail enlarged
When the builds are current it only makes the clips and the picture again.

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
echo "main-job: building inject_streaks (preset native)"
cmake --preset native >/dev/null
cmake --build --preset native --target inject_streaks

mkdir -p out docs
noisy=out/sample-noisy.mkv
cleaned=out/sample-cleaned.mkv
"$root/scripts/make-sample-clip.sh" --inject-streaks build/native/tools/streaks/inject_streaks "$noisy"
"$root/scripts/clean-video.sh" --host build/win32/tools/frame_host/frame_host.exe --lossless \
    "$noisy" "$cleaned"

# Drawn aside and moved into place, so that a failed drawing cannot pass for the old
# picture.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/before-after.sh" --frame 45 \
    --before-caption "before: one-row streaks and line noise" \
    --after-caption "after: through the module, default thresholds" \
    "$noisy" "$cleaned" "$work/before-after.png"
[ -s "$work/before-after.png" ] || die "the before/after picture was not written"
mv -f "$work/before-after.png" docs/before-after.png

echo "main-job: wrote $root/$noisy, $root/$cleaned and $root/docs/before-after.png"
echo "main-job: left the noisy frame, right the cleaned one; below each, the outlined part" \
    "enlarged four times"
