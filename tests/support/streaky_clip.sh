# shellcheck shell=bash
# Test content and a reference for the editors' tests: a lossless clip with one-row streaks,
# and what ffmpeg's frei0r filter makes of it, both as raw BGRA frames to compare byte for
# byte with what an editor's project renders to.
#
#   source tests/support/streaky_clip.sh
#   streaky_clip OUT.mkv WxH FRAMES INJECT_STREAKS   # FFV1, BGRA: a test picture with streaks
#   clip_frames CLIP OUT.bgra                        # every frame of CLIP as raw BGRA
#   frei0r_frames CLIP "R|G|B|MODE" OUT.bgra         # CLIP through ffmpeg's frei0r=torvane
#
# frei0r_frames loads the plug-in from FREI0R_PATH, as the editors' MLT does. ffmpeg 5.1 pads
# the rows it hands to frei0r to 64 bytes: keep the width a multiple of 16.

streaky_clip() {
    local out=$1 size=$2 frames=$3 inject=$4
    local raw=$out.noisy.bgra stages
    set +e
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error \
        -f lavfi -i "testsrc2=size=$size:rate=25" -frames:v "$frames" -f rawvideo -pix_fmt bgra - |
        timeout 60 "$inject" --size "$size" --seed 7 --streaks 30 --speckle 20 >"$raw"
    stages="${PIPESTATUS[*]}"
    set -e
    [ "$stages" = "0 0" ] || { echo "streaky_clip: making the frames failed ($stages)" >&2; return 1; }
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt bgra \
        -video_size "$size" -framerate 25 -i "$raw" -c:v ffv1 -pix_fmt bgra "$out"
    rm -f -- "$raw"
}

clip_frames() {
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error -i "$1" -f rawvideo -pix_fmt bgra "$2"
}

frei0r_frames() {
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error -i "$1" \
        -vf "frei0r=filter_name=torvane:filter_params=$2" -f rawvideo -pix_fmt bgra "$3"
}
