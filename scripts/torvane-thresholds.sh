#!/usr/bin/env bash
# How well each YUV threshold repairs line noise: a clean clip and the same clip with
# one-row streaks and speckle (inject_streaks, in BGRA as on a capture card), both turned
# into 10-bit 4:2:2, the noisy one cleaned by torvane at a range of thresholds, and each
# plane of the result compared with the clean clip (PSNR, higher is better). Planes are
# filtered independently, so one sweep measures luma and chroma at once.
set -euo pipefail

usage() {
    cat <<'USAGE'
usage: torvane-thresholds.sh [--torvane EXE] [--inject-streaks EXE] [--size WxH]
                             [--seconds N] [--thresholds "8 12 16 ..."] [--amplitude LO:HI]

How well each YUV threshold repairs line noise: a clean clip and the same clip with
one-row streaks and speckle, both in 10-bit 4:2:2, the noisy one cleaned by torvane at
each threshold, each plane compared with the clean clip (PSNR). Without --torvane and
--inject-streaks it builds both with the CMake preset native.

  -h, --help   show this text
USAGE
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
torvane=""
inject=""
size=720x480
seconds=2
thresholds="0 8 12 16 20 24 28 32 40 48 64"
amplitude=10:22
while [ $# -gt 0 ]; do
    case $1 in
    --torvane) torvane=$2; shift 2 ;;
    --inject-streaks) inject=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --thresholds) thresholds=$2; shift 2 ;;
    --amplitude) amplitude=$2; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "torvane-thresholds: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$torvane" ] || [ -z "$inject" ]; then
    (cd "$root" && cmake --preset native >/dev/null &&
        cmake --build --preset native --target torvane inject_streaks >/dev/null)
    torvane=${torvane:-$root/build/native/tools/torvane/torvane}
    inject=${inject:-$root/build/native/devtools/streaks/inject_streaks}
fi
for program in "$torvane" "$inject"; do
    [ -x "$program" ] || { echo "torvane-thresholds: no program $program" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-thresholds.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Test pictures with their levels pulled in, as on a worn capture.
ffmpeg -v error -nostdin -y -f lavfi \
    -i "testsrc2=s=$size:r=30000/1001:d=$seconds,eq=contrast=0.8:saturation=0.8,format=bgra" \
    -f rawvideo "$work/clean.bgra"
"$inject" --size "$size" --seed 7 --amplitude "$amplitude" --input "$work/clean.bgra" --output "$work/noisy.bgra"
for name in clean noisy; do
    ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt bgra -s "$size" -r 30000/1001 -i "$work/$name.bgra" \
        -vf "scale=out_color_matrix=bt601:out_range=tv,format=yuv422p10le" -c:v ffv1 "$work/$name.mkv"
done

psnr() {
    ffmpeg -v error -nostdin -i "$1" -i "$work/clean.mkv" -lavfi "psnr=stats_file=$work/psnr.txt" -f null - 2>/dev/null
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, ":"); if (kv[1] ~ /^mse_[yuv]$/) s[kv[1]] += kv[2] } n++ }
         END { for (p in s) m[p] = s[p] / n;
               printf "%8.2f %8.2f %8.2f", 10 * log(1023 * 1023 / m["mse_y"]) / log(10),
                   10 * log(1023 * 1023 / m["mse_u"]) / log(10), 10 * log(1023 * 1023 / m["mse_v"]) / log(10) }' \
        "$work/psnr.txt"
}

echo "PSNR against the clean clip, dB ($size, ${seconds} s, yuv422p10, streaks of $amplitude in BGRA)"
printf '%-10s %8s %8s %8s\n' threshold Y U V
printf '%-10s %s\n' noisy "$(psnr "$work/noisy.mkv")"
for t in $thresholds; do
    "$torvane" --quiet --mode open --luma "$t" --chroma "$t" "$work/noisy.mkv" "$work/out.mkv"
    printf '%-10s %s\n' "$t" "$(psnr "$work/out.mkv")"
done
