#!/usr/bin/env bash
# The video script end to end under Wine: a small clip through the real module equals
# the host's filtering of its decoded frames, with audio and frame rate carried over; a
# run whose host fails mid-stream, or whose settings are bad, leaves no output file.
#   clean_video_test.sh FRAME_HOST FAILING_FRAME_HOST REPOSITORY
set -euo pipefail
host=$1
failing_host=$2
script="$3/scripts/clean-video.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "run inside scripts/with-wine.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "clean_video_test: $*" >&2
    exit 1
}

decode() {
    ffmpeg -nostdin -v error -i "file:$1" -map 0:v:0 -f rawvideo -pix_fmt bgra "file:$2"
}

probe() {
    ffprobe -v error -show_entries "stream=$2" -of csv=p=0 "file:$1"
}

# RGB frames in FFV1, so that decoding them to BGRA is exact; noise gives the filter
# spikes to take out; a tone to carry over.
clip="$work/in clip.mkv"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=64x48:rate=25,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=300:sample_rate=44100" -t 1 -map 0:v -map 1:a \
    -c:v ffv1 -pix_fmt bgr0 -c:a flac "file:$clip"
decode "$clip" "$work/decoded.bgra"
wine "$host" --size 64x48 --red 30 --green 20 --blue 10 \
    --input "Z:$work/decoded.bgra" --output "Z:$work/expected.bgra"
! cmp -s "$work/decoded.bgra" "$work/expected.bgra" || fail "the filter changed nothing"

# Lossless: the frames are exactly the host's; names with spaces and a leading dash.
out="$work/-cleaned clip.mkv"
"$script" --host "$host" --lossless --red 30 --green 20 --blue 10 -- "$clip" "$out"
decode "$out" "$work/cleaned.bgra"
cmp "$work/expected.bgra" "$work/cleaned.bgra" || fail "lossless output differs from the host's frames"
[ "$(probe "$out" codec_type,codec_name,r_frame_rate | sort | tr '\n' ' ')" = \
    "ffv1,video,25/1 flac,audio,0/0 " ] || fail "streams or rate not carried over: $(probe "$out" codec_type,codec_name,r_frame_rate)"

# The default for .mp4: H.264 and AAC, every frame there.
mp4="$work/cleaned.mp4"
"$script" --host "$host" --quiet "$clip" "$mp4"
[ "$(probe "$mp4" codec_type,codec_name | sort | tr '\n' ' ')" = "aac,audio h264,video " ] ||
    fail "unexpected streams in the .mp4: $(probe "$mp4" codec_type,codec_name)"
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
    -of csv=p=0 "file:$mp4")
[ "$frames" = 25 ] || fail "the .mp4 has $frames frames, not 25"

# Failures: non-zero exit, a message, no output and no partial file; an existing output
# is left as it was.
printf 'old\n' >"$work/kept.mkv"
printf 'VideoTorvaneSettings=1\nred=300\n' >"$work/bad settings.txt"
check_failure() {
    local expected=$1 target=$2
    shift 2
    local status=0
    "$script" "$@" "$clip" "$target" 2>"$work/err" || status=$?
    [ "$status" -ne 0 ] || fail "exit 0 for a failing run ($*)"
    grep -qF -- "$expected" "$work/err" || fail "no \"$expected\" in: $(cat "$work/err")"
    if ls -A "$work" | grep -q '\.partial$'; then
        fail "a partial file was left behind ($*)"
    fi
}
check_failure "filtering (frame_host) exit 1" "$work/failed.mkv" --host "$failing_host"
[ ! -e "$work/failed.mkv" ] || fail "output written though the host failed"
check_failure "filtering (frame_host) exit 1" "$work/kept.mkv" --host "$failing_host"
[ "$(cat "$work/kept.mkv")" = old ] || fail "a failed run replaced an existing output"
check_failure "red must be a whole number from 0 to 255" "$work/bad.mkv" \
    --host "$host" --settings "$work/bad settings.txt"
[ ! -e "$work/bad.mkv" ] || fail "output written with a bad settings file"
check_failure "unknown option --sharpen" "$work/bad.mkv" --host "$host" --sharpen
echo "clean_video_test: passed"
