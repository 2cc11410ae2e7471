#!/usr/bin/env bash
# Video performance in one run, on fixed 300-frame samples at 720x480 and 1920x1080
# (testsrc2 with one-row line noise, the same every time):
#   - the module's own frame pass, timed inside frame_host (file in, null device out);
#   - frame_host streaming raw frames through pipes (cat FILE | frame_host | cat);
#   - the same pipes with a plain copy (cat) in the host's place;
#   - torvane on the whole clip with FFV1 output, with the module engine and the native one.
# Each figure is the best of several runs. Prints a Markdown table.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

usage() {
    cat <<'EOF'
usage: video-bench.sh [--runs N]

Builds frame_host with the module (CMake preset win32) and inject_streaks (preset
native), makes fixed 300-frame samples at 720x480 and 1920x1080, and times inside one
throwaway Wine prefix: the module's pass inside frame_host, frame_host through pipes, a
plain copy through the same pipes, and torvane (preset native) on the whole clip with
the module engine and with the native one, both in the module's open band.
Prints a Markdown table of frames per second on standard output.

  --runs N     best of N runs (default 5; the whole-clip figures: best of 3 at most)
  -h, --help   show this text
EOF
}

die() {
    echo "video-bench: $*" >&2
    exit 1
}

runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --runs)
        [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]?$ ]] || die "--runs needs a number from 1 to 99"
        runs=$2
        shift 2
        ;;
    -h | --help) usage; exit 0 ;;
    *) die "unknown option $1 (try --help)" ;;
    esac
done

if [ -z "${WINEPREFIX:-}" ]; then
    "$root/scripts/ensure-setup.sh" >&2
    echo "== building (Release): frame_host and the module, inject_streaks, torvane" >&2
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target frame_host >/dev/null
    cmake --preset native >/dev/null
    cmake --build --preset native --target inject_streaks torvane >/dev/null
    # One throwaway Wine prefix for every measurement.
    exec "$root/scripts/with-wine.sh" "$root/scripts/video-bench.sh" --runs "$runs"
fi
export WINEDEBUG=${WINEDEBUG:--all}

host="$root/build/win32/tools/frame_host/frame_host.exe"
inject="$root/build/native/devtools/streaks/inject_streaks"
torvane="$root/build/native/tools/torvane/torvane"
# torvane's module engine runs in the same throwaway prefix.
export TORVANE_WINEPREFIX=$WINEPREFIX
[ -f "$host" ] && [ -x "$inject" ] || die "run without WINEPREFIX set, so that it builds first"

work=$(mktemp -d "${TMPDIR:-/tmp}/video-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

frames=300
now() { date +%s.%N; }
# Frames per second from a frame count and a time in seconds.
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / s }'; }
# How much longer the first time is than the second, in percent.
over() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.0f %%", (a / b - 1) * 100 }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# The fixed samples: raw BGRA frames on disk (kept in the page cache by the first read)
# and the same frames as an FFV1 clip for the script.
make_sample() {
    local size=$1
    ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=30" \
        -vf "colorlevels=romin=0.125:gomin=0.125:bomin=0.125:romax=0.875:gomax=0.875:bomax=0.875" \
        -frames:v "$frames" -f rawvideo -pix_fmt bgra - |
        "$inject" --size "$size" --seed 7 --amplitude 14:23 --streaks 30 --speckle 10 \
            --output "$work/$size.bgra"
    ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt bgra -video_size "$size" \
        -framerate 30 -i "file:$work/$size.bgra" -c:v ffv1 -level 3 -g 1 -pix_fmt bgr0 \
        "file:$work/$size.mkv"
}

# Seconds of the module pass and of the whole stream, from frame_host's timing line.
timing_field() {
    sed -n "s/.*$1 \([0-9.]*\) s.*/\1/p" "$2"
}

measure() {
    local size=$1 raw="$work/$1.bgra" clip="$work/$1.mkv"
    local pass="" stream="" stream_pass="" wall="" copy="" script="" unfiltered="" t0 t1 seconds
    cat "$raw" >/dev/null
    for _ in $(seq "$runs"); do
        wine "$host" --size "$size" --time-pass --input "Z:$raw" --output NUL 2>"$work/timing"
        pass=$(smaller "$(timing_field "module pass" "$work/timing")" "$pass")

        t0=$(now)
        cat "$raw" | wine "$host" --size "$size" --time-pass 2>"$work/timing" | cat >/dev/null
        t1=$(now)
        seconds=$(timing_field "whole stream" "$work/timing")
        if [ "$(smaller "$seconds" "$stream")" = "$seconds" ]; then
            stream=$seconds
            stream_pass=$(timing_field "module pass" "$work/timing")
        fi
        wall=$(smaller "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$wall")

        t0=$(now)
        cat "$raw" | cat | cat >/dev/null
        t1=$(now)
        copy=$(smaller "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$copy")
    done
    for _ in $(seq "$(( runs < 3 ? runs : 3 ))"); do
        t0=$(now)
        "$torvane" --engine module --host "$host" --quiet "$clip" "$work/out.mkv" 2>/dev/null
        t1=$(now)
        script=$(smaller "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$script")
        t0=$(now)
        "$torvane" --quiet --mode open "$clip" "$work/out.mkv" 2>/dev/null
        t1=$(now)
        unfiltered=$(smaller "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$unfiltered")
    done
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$size" "$(rate $frames "$pass")" \
        "$(rate $frames "$stream")" "$(over "$stream" "$pass")" "$(over "$stream" "$stream_pass")" \
        "$(rate $frames "$copy")" "$(rate $frames "$wall")" "$(rate $frames "$script")" \
        "$(rate $frames "$unfiltered")"
}

echo "== making the samples" >&2
for size in 720x480 1920x1080; do
    make_sample "$size"
done
echo "== measuring, best of $runs (torvane: best of $(( runs < 3 ? runs : 3 )))" >&2

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Frames per second, $frames frames each; $cpu, $(nproc) processors; $(wine --version)."
echo
echo "| frames | module pass alone | frame_host through pipes | time over pass alone | time over the run's own pass | plain copy (cat) through pipes | frame_host through pipes, Wine start included | torvane --engine module | torvane (native library) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for size in 720x480 1920x1080; do
    measure "$size"
done
