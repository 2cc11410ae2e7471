#!/usr/bin/env bash
# Frames per second of ffmpeg on a 1080p BGRA clip with one-row line noise, side by side
# in one run: through the frei0r plug-in, through ffmpeg's own removegrain=17, and with no
# filter.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'USAGE'
usage: frei0r-bench.sh [--frames N] [--size WxH] [--repeats N] [--output FILE]

Frames per second of ffmpeg on a BGRA clip with one-row line noise (default 300 frames
of 1920x1080), side by side in one run: through the frei0r plug-in (the open band at the
default thresholds), through ffmpeg's own removegrain=17, and with no filter; raw BGRA
in from a file, "-f null -" out. Builds the plug-in and the noise injector with the CMake
preset native; the clip lives in a temporary folder, removed at the end. Each pipeline
runs --repeats times (default 3), the pipelines taking turns; the table keeps each
pipeline's best run. --output also writes the table to FILE (Markdown).

  -h, --help   show this text
USAGE
}

die() {
    echo "frei0r-bench: $*" >&2
    exit 1
}

frames=300
size=1920x1080
repeats=3
output=""
while [ $# -gt 0 ]; do
    case $1 in
    --frames) [ $# -ge 2 ] || die "--frames needs a number"; frames=$2; shift 2 ;;
    --size) [ $# -ge 2 ] || die "--size needs WxH"; size=$2; shift 2 ;;
    --repeats) [ $# -ge 2 ] || die "--repeats needs a number"; repeats=$2; shift 2 ;;
    --output) [ $# -ge 2 ] || die "--output needs a file"; output=$2; shift 2 ;;
    --help | -h) usage; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
    esac
done
[[ $frames =~ ^[1-9][0-9]{0,4}$ ]] || die "--frames needs a whole number from 1, not \"$frames\""
[[ $repeats =~ ^[1-9][0-9]?$ ]] || die "--repeats needs a whole number from 1, not \"$repeats\""
[[ $size =~ ^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$ ]] || die "--size needs WxH, not \"$size\""
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
# ffmpeg 5.1 hands frei0r plug-ins rows padded to 64 bytes; at other widths the plug-in
# would see a garbled frame (the README's command pads and crops instead).
[ $((width % 16)) -eq 0 ] || die "--size needs a width that is a multiple of 16"
command -v ffmpeg >/dev/null || die "ffmpeg is not installed (scripts/setup.sh installs it)"

build=$root/build/native
echo "== building the plug-in (preset native, Release, $build)" >&2
cmake --preset native >/dev/null
cmake --build --preset native --target torvane_frei0r inject_streaks >/dev/null

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
clip=$work/clip.bgra
echo "== making $frames frames of $size with line noise" >&2
set +e
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=25" \
    -frames:v "$frames" -f rawvideo -pix_fmt bgra - |
    "$build/devtools/streaks/inject_streaks" --size "$size" --seed 7 --amplitude 14:23 \
        --streaks 30 --speckle 10 >"$clip"
stages=("${PIPESTATUS[@]}")
set -e
[ "${stages[*]}" = "0 0" ] || die "making the clip failed (stages exited ${stages[*]})"

export FREI0R_PATH=$build/frei0r-1
# Name, the native library's level (TORVANE_CPU; empty: the highest this processor runs) and the
# filter chain of each pipeline.
names=("no filter" "removegrain=17" "frei0r torvane" "frei0r torvane, TORVANE_CPU=sse2"
    "frei0r torvane, TORVANE_CPU=plain")
levels=("" "" "" sse2 plain)
# The plug-in in the module's open band at its default thresholds, as in docs/performance.md.
plugin="frei0r=filter_name=torvane:filter_params=0.0941|0.0941|0.1255|open"
filters=("" "removegrain=17" "$plugin" "$plugin" "$plugin")
best=()
for _ in "${names[@]}"; do best+=(""); done

# Seconds of one ffmpeg run over the clip: engine level, filter chain ("" for none).
run_once() {
    local vf=()
    [ -z "$2" ] || vf=(-vf "$2")
    local start end
    start=$(date +%s.%N)
    TORVANE_CPU=$1 ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt bgra \
        -video_size "$size" -framerate 25 -i "$clip" "${vf[@]}" -f null - ||
        die "ffmpeg failed with filters '$2'"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

echo "== timing (${repeats}x each, taking turns)" >&2
for ((r = 1; r <= repeats; r++)); do
    for i in "${!names[@]}"; do
        seconds=$(run_once "${levels[$i]}" "${filters[$i]}")
        echo "   run $r ${names[$i]}: $seconds s" >&2
        if [ -z "${best[$i]}" ] || awk -v s="$seconds" -v b="${best[$i]}" 'BEGIN { exit !(s < b) }'; then
            best[$i]=$seconds
        fi
    done
done

fps() { awk -v n="$frames" -v s="$1" 'BEGIN { printf "%.1f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
table=$(
    echo "ffmpeg $(ffmpeg -version | head -n 1 | awk '{ print $3 }'), $frames frames of $size" \
        "BGRA (testsrc2 with line noise), raw file in, \`-f null -\` out; best of $repeats" \
        "runs each; $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //');" \
        "sources at commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)" \
        "$(git -C "$root" diff --quiet HEAD -- native frei0r 2>/dev/null || echo "(native/ or frei0r/ changed since)")."
    echo
    echo "| ffmpeg pipeline | frames/s | time against no filter | time against removegrain=17 |"
    echo "|---|---:|---:|---:|"
    for i in "${!names[@]}"; do
        echo "| ${names[$i]} | $(fps "${best[$i]}") | $(ratio "${best[0]}" "${best[$i]}") |" \
            "$(ratio "${best[1]}" "${best[$i]}") |"
    done
)
echo
echo "$table"
if [ -n "$output" ]; then
    printf '%s\n' "$table" >"$output"
    echo "frei0r-bench: table written to $output" >&2
fi
