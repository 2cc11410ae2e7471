#!/usr/bin/env bash
# What torvane's filter adds to a whole-file run, and the module engine against the native one.
set -euo pipefail

usage() {
    cat <<'USAGE'
usage: torvane-bench.sh [--torvane EXE] [--host frame_host.exe] [--seconds N]
                        [--sizes "1920x1080 720x480 3840x2160"] [--modes "open repair"]
                        [--runs N] [--damage KIND]

Times torvane in each of --modes (given to it as --mode) against ffmpeg doing the same
decode and FFV1 encode without a filter, side by side in one run (alternating, the median
of --runs, default 3), on yuv422p10 clips of --seconds (default 10) at each size, with the
minor page faults per frame torvane takes beyond ffmpeg's (the median run's), and the
ratio of their CPU time (user + system, the median run's); and, with --host, the module
engine against the native one on a 720x480 BGRA clip. Without --torvane it builds torvane
with the CMake preset native.

  --damage KIND  damage the clips with the quality benchmark's injector (damage_clip, a
                 kind of docs/quality.md: two-row, dropout, tape-mix, ...; built with the
                 preset native), so that the repair's search of the frames around runs as
                 it does on a capture; default: the test pictures with fine noise only

  -h, --help   show this text
USAGE
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
torvane=""
host=""
seconds=10
sizes="1920x1080 720x480 3840x2160"
modes="open repair"
runs=3
damage=""
while [ $# -gt 0 ]; do
    case $1 in
    --torvane) torvane=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --modes) modes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --damage) damage=$2; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "torvane-bench: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$torvane" ]; then
    (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target torvane >/dev/null)
    torvane="$root/build/native/tools/torvane/torvane"
fi
[ -x "$torvane" ] || { echo "torvane-bench: no torvane at $torvane (give --torvane)" >&2; exit 1; }
damage_clip="$root/build/native/devtools/quality/damage_clip"
if [ -n "$damage" ]; then
    (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target damage_clip >/dev/null)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-bench.XXXXXX")
cleanup() {
    if [ -d "$work/prefix" ]; then
        WINEPREFIX="$work/prefix" TMPDIR="$work/prefix-tmp" timeout 20 wineserver -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now() { date +%s%N; }
# seconds of one command's wall time; its minor page faults go to $work/last.faults, its
# CPU seconds (user + system) to $work/last.cpu
timed() {
    local start end
    start=$(now)
    /usr/bin/time -f '%R %U %S' -o "$work/last.time" "$@" >/dev/null 2>"$work/last.err" ||
        { cat "$work/last.err" >&2; return 1; }
    end=$(now)
    awk '{ print $1 > f; printf "%.2f\n", $2 + $3 > c }' f="$work/last.faults" c="$work/last.cpu" "$work/last.time"
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "seconds:faults" pairs: the pair of the median time
median_pair() { tr ' ' '\n' | sort -t: -k1,1g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The test pictures with fine noise and a few line spikes' worth of grain, as a capture;
# with --damage, that kind of damage on them too.
make_clip() {
    local size=$1 format=$2 out=$3
    if [ -z "$damage" ]; then
        ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=s=$size:r=25:d=$seconds,noise=alls=12:allf=t,format=$format" \
            -c:v ffv1 -level 3 -slices 24 -threads 0 "$out"
        return
    fi
    ffmpeg -v error -nostdin -f lavfi -i "testsrc2=s=$size:r=25:d=$seconds,noise=alls=12:allf=t,format=gbrp" \
        -f rawvideo - |
        "$damage_clip" --size "$size" --kind "$damage" --no-grain |
        ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt gbrp -s "$size" -r 25 -i - -vf "format=$format" \
            -c:v ffv1 -level 3 -slices 24 -threads 0 "$out"
}

frames=$((seconds * 25))
echo "torvane against ffmpeg (FFV1 in and out, ${seconds} s at 25 fps, median of $runs, one run each in turn${damage:+, damage $damage})"
printf '%-10s %-7s %12s %12s %8s %14s %14s %10s\n' size mode "ffmpeg s" "torvane s" ratio "filter share" "faults/frame+" "cpu ratio"
for size in $sizes; do
    clip="$work/clip-$size.mkv"
    make_clip "$size" yuv422p10le "$clip"
    plain=()
    declare -A tool=() shares=()
    for _ in $(seq "$runs"); do
        # The same decode and encode as torvane's, without the filter.
        plain+=("$(timed ffmpeg -v error -nostdin -y -i "$clip" -map 0 -c:v ffv1 -level 3 -g 1 \
            -slices 24 -slicecrc 1 -threads 0 "$work/plain.mkv"):$(cat "$work/last.faults"):$(cat "$work/last.cpu")")
        for mode in $modes; do
            # The timed run reports the filter's share of it too (--time, on standard error).
            tool[$mode]+=" $(timed "$torvane" --quiet --time --mode "$mode" "$clip" "$work/tool.mkv"):$(cat "$work/last.faults"):$(cat "$work/last.cpu")"
            shares[$mode]+=" $(sed -n 's/.*(\([0-9.]*\) %)$/\1/p' "$work/last.err")"
        done
    done
    p=$(echo "${plain[*]}" | median_pair)
    for mode in $modes; do
        t=$(echo ${tool[$mode]} | median_pair) s=$(echo ${shares[$mode]} | median)
        # each pair: seconds:faults:cpu seconds
        IFS=: read -r pw pf pc <<<"$p"
        IFS=: read -r tw tf tc <<<"$t"
        printf '%-10s %-7s %12s %12s %8s %13s%% %14s %10s\n' "$size" "$mode" "$pw" "$tw" \
            "$(awk -v a="$tw" -v b="$pw" 'BEGIN { printf "%.3f", a / b }')" "$s" \
            "$(awk -v a="$tf" -v b="$pf" -v n="$frames" 'BEGIN { printf "%.0f", (a - b) / n }')" \
            "$(awk -v a="$tc" -v b="$pc" 'BEGIN { printf "%.3f", a / b }')"
    done
    unset tool shares
    rm -f "$clip" "$work/plain.mkv" "$work/tool.mkv"
done

if [ -n "$host" ]; then
    export TORVANE_WINEPREFIX="$work/prefix"
    clip="$work/clip-bgra.mkv"
    make_clip 720x480 bgra "$clip"
    first=$(timed "$torvane" --quiet --engine module --host "$host" "$clip" "$work/module.mkv")
    native=() module=()
    for _ in $(seq "$runs"); do
        native+=("$(timed "$torvane" --quiet --mode open "$clip" "$work/native.mkv")")
        module+=("$(timed "$torvane" --quiet --engine module --host "$host" "$clip" "$work/module.mkv")")
    done
    n=$(echo "${native[*]}" | median) m=$(echo "${module[*]}" | median)
    echo
    echo "module engine against native, 720x480 BGRA, ${seconds} s (median of $runs)"
    echo "  first module run, making the Wine prefix: $first s"
    echo "  native $n s, module $m s: ratio $(awk -v a="$m" -v b="$n" 'BEGIN { printf "%.3f", a / b }')"
fi
