#!/usr/bin/env bash
# A short sample clip with the problem the filter solves: ffmpeg's testsrc2 pattern, its
# levels pulled in as on a worn capture, with one-row dropout streaks and line noise
# (inject_streaks), a test tone, NTSC frame rate and pixel aspect, stored losslessly
# (FFV1 in Matroska) so the noise stays as injected.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF'
usage: make-sample-clip.sh [options] [--] OUT.mkv

Writes a sample clip with one-row dropout streaks and line noise: ffmpeg's testsrc2
pattern with its levels pulled in to 32..223, noise from inject_streaks, a 440 Hz tone,
NTSC frame rate and pixel aspect, FFV1 in Matroska. The noise is added to RGB frames, as
a capture card's line noise; a yuv422p10 clip is then converted as a tape capture is
stored (BT.601, limited range, tagged so).

Options:
  --size WxH                the frame size (default 720x480)
  --seconds N               the length (default 3)
  --seed N                  the noise's seed (default 7)
  --format yuv422p10|bgra   the stored pixel format (default yuv422p10; bgra gives
                            the same pictures and noise as 8-bit BGRA)
  --inject-streaks PROGRAM  the line-noise injector (default:
                            build/native/devtools/streaks/inject_streaks in this
                            repository, built first with the CMake preset native)
  -h, --help                show this text
EOF
}

die() {
    echo "make-sample-clip: $*" >&2
    exit 1
}

size=720x480
seconds=3
seed=7
format=yuv422p10
inject=""
positional=()
while [ $# -gt 0 ]; do
    case $1 in
    --size) [ $# -ge 2 ] || die "--size needs WxH"; size=$2; shift 2 ;;
    --seconds) [ $# -ge 2 ] || die "--seconds needs a number"; seconds=$2; shift 2 ;;
    --seed) [ $# -ge 2 ] || die "--seed needs a number"; seed=$2; shift 2 ;;
    --format) [ $# -ge 2 ] || die "--format needs yuv422p10 or bgra"; format=$2; shift 2 ;;
    --inject-streaks) [ $# -ge 2 ] || die "--inject-streaks needs a program"; inject=$2; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    --) shift; positional+=("$@"); break ;;
    -*) die "unknown option $1 (try --help)" ;;
    *) positional+=("$1"); shift ;;
    esac
done
[ ${#positional[@]} -eq 1 ] || die "give the output file (.mkv) (try --help)"
output=${positional[0]}
[[ $size =~ ^[1-9][0-9]{0,4}x[1-9][0-9]{0,4}$ ]] || die "--size needs WxH, not \"$size\""
[[ $seconds =~ ^[1-9][0-9]{0,3}$ ]] || die "--seconds needs a whole number from 1, not \"$seconds\""
[[ $seed =~ ^[0-9]{1,18}$ ]] || die "--seed needs a whole number, not \"$seed\""
case $format in
yuv422p10) stored=(-vf "setsar=10/11,scale=out_color_matrix=bt601:out_range=tv,format=yuv422p10le"
    -colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m -color_range tv) ;;
bgra) stored=(-vf setsar=10/11 -pix_fmt bgra) ;;
*) die "--format needs yuv422p10 or bgra, not \"$format\"" ;;
esac
out_dir=$(dirname -- "$output")
[ -d "$out_dir" ] || die "no folder $out_dir"
if [ -z "$inject" ]; then
    # Our own build, brought up to date (a no-op when it is).
    inject="$root/build/native/devtools/streaks/inject_streaks"
    (cd "$root" && cmake --preset native >/dev/null &&
        cmake --build --preset native --target inject_streaks >&2) ||
        die "building inject_streaks (CMake preset native) failed"
fi
[ -x "$inject" ] || die "no inject_streaks at $inject"
out_dir_abs=$(realpath -- "$out_dir")
out_name=$(basename -- "$output")

partial=""
trap '[ -z "$partial" ] || rm -f -- "$partial"' EXIT
partial=$(mktemp --suffix=.partial "$out_dir_abs/.$out_name.XXXXXX")

rate=30000/1001
# Shifts of 14 to 23 lie inside every default threshold (red and green 24, blue 32): the
# noise the filter is made for. Levels from 32 to 223 keep the pattern's neighbours of a
# spike clear of 0 and 255, where the MMX pass's band stops short of them.
set +e
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size:rate=$rate" \
    -vf "colorlevels=romin=0.125:gomin=0.125:bomin=0.125:romax=0.875:gomax=0.875:bomax=0.875" \
    -t "$seconds" -f rawvideo -pix_fmt bgra - |
    "$inject" --size "$size" --seed "$seed" --amplitude 14:23 --streaks 30 --speckle 10 |
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f rawvideo -pix_fmt bgra -video_size "$size" -framerate "$rate" -i - \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -map 0:v -map 1:a "${stored[@]}" -c:v ffv1 -level 3 -g 1 \
        -c:a flac -shortest -f matroska "file:$partial"
stages=("${PIPESTATUS[@]}")
set -e
for status in "${stages[@]}"; do
    [ "$status" -eq 0 ] || die "making the clip failed (stages exited ${stages[*]})"
done
chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$partial"
mv -f -- "$partial" "$output"
partial=""
echo "make-sample-clip: wrote $output ($size $format, $seconds s, streaks and line noise, 440 Hz tone)" >&2
