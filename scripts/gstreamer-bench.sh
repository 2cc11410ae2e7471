#!/usr/bin/env bash
# What the GStreamer element torvane adds to a gst-launch-1.0 pipeline (with the element
# minus without, on the same frames), side by side in one run with the native library's own
# time for those frames (torvane --time's filtering share), spatial and temporal.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: gstreamer-bench.sh [--frames N] [--size WxH] [--repeats N]

Times gst-launch-1.0 on raw I420 frames with one-row streaks (default 100 frames of
1920x1080) read from a file into fakesink: without the element, with it (temporal=false)
and with it (the temporal repair), and torvane --time on the same frames as FFV1, the repair
with --temporal off and on. Each runs --repeats times (default 5), taking turns; the table
keeps each one's best. The element's added time is its pipeline's minus the one without it;
the ratio is that against the library's time in torvane. Builds the element and torvane with
the CMake preset native; the frames live in a temporary folder, removed at the end.

  -h, --help   show this text
USAGE
}

die() {
    echo "gstreamer-bench: $*" >&2
    exit 1
}

frames=100 size=1920x1080 repeats=5
while [ $# -gt 0 ]; do
    case $1 in
    --frames) [ $# -ge 2 ] || die "--frames needs a number"; frames=$2; shift 2 ;;
    --size) [ $# -ge 2 ] || die "--size needs WxH"; size=$2; shift 2 ;;
    --repeats) [ $# -ge 2 ] || die "--repeats needs a number"; repeats=$2; shift 2 ;;
    --help | -h) usage; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
    esac
done
[[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || die "size WxH, not $size"
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}

cd "$root"
cmake --preset native >/dev/null
cmake --build build/native -j 4 --target torvane_gst torvane >/dev/null
torvane=$root/build/native/tools/torvane/torvane
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export HOME=$work TMPDIR=$work GST_REGISTRY=$work/registry.bin
export GST_PLUGIN_PATH=$root/build/native/gstreamer-1.0

damage="drawbox=x=20:y=61:w=$((width / 2)):h=1:color=white:t=fill,drawbox=x=70:y=$((height / 2)):w=$((width / 3)):h=1:color=black:t=fill"
timeout 300 ffmpeg -nostdin -hide_banner -loglevel error -f lavfi \
    -i "testsrc2=size=$size:rate=25,format=yuv420p,$damage" -frames:v "$frames" \
    -f rawvideo "$work/in.yuv"
timeout 300 ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt yuv420p \
    -video_size "$size" -framerate 25 -i "$work/in.yuv" -c:v ffv1 "$work/in.mkv"
timeout 60 gst-inspect-1.0 torvane >/dev/null || die "GStreamer does not find the element"

# Seconds of one pipeline run: the element's properties, or "none".
pipeline_time() {
    local element=()
    [ "$1" != none ] && element=(torvane "$@" !)
    local start end
    start=$(date +%s.%N)
    timeout 300 gst-launch-1.0 -q filesrc location="$work/in.yuv" \
        blocksize=$((width * height * 3 / 2)) \
        ! rawvideoparse width="$width" height="$height" format=i420 framerate=25/1 \
        ! "${element[@]}" fakesink sync=false
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }'
}
library_time() {
    timeout 300 "$torvane" --time --quiet --temporal "$1" "$work/in.mkv" "$work/out.mkv" 2>&1 |
        sed -n 's/.*filtering \([0-9.]*\) s.*/\1/p'
}
best() { sort -g | head -1; }

for name in none spatial temporal lib_off lib_on; do : >"$work/$name"; done
for ((r = 0; r < repeats; ++r)); do
    pipeline_time none >>"$work/none"; echo >>"$work/none"
    pipeline_time temporal=false >>"$work/spatial"; echo >>"$work/spatial"
    pipeline_time temporal=true >>"$work/temporal"; echo >>"$work/temporal"
    library_time off >>"$work/lib_off"
    library_time on >>"$work/lib_on"
done
none=$(best <"$work/none")
echo "| $frames frames of $size I420, repair | element added (s) | library in torvane (s) | ratio |"
echo "|---|---|---|---|"
for kind in spatial temporal; do
    with=$(best <"$work/$kind")
    [ $kind = spatial ] && library=$(best <"$work/lib_off") || library=$(best <"$work/lib_on")
    awk -v k="$kind" -v w="$with" -v n="$none" -v l="$library" \
        'BEGIN { printf "| %s | %.3f | %.3f | %.2fx |\n", k, w - n, l, (w - n) / l }'
done
echo "(without the element: $none s; the element's added time includes loading the plug-in and starting its threads)"
