# shellcheck shell=bash
# Test content and a reference for the editors' tests: a lossless clip with one-row streaks,
# and what ffmpeg's frei0r filter makes of it, both as raw BGRA frames to compare byte for
# byte with what an editor's project renders to.
#
#   source tests/support/streaky_clip.sh
#   streaky_clip OUT.mkv WxH FRAMES INJECT_STREAKS   # FFV1, BGRA: a test picture with streaks
#   clip_frames CLIP OUT.bgra                        # every frame of CLIP as raw BGRA
#   frei0r_frames CLIP "R|G|B|MODE" OUT.bgra         # CLIP through ffmpeg's frei0r=torvane
#   threshold_level VALUE                            # a saved 0-1 threshold as the level 0-255
#   project_renders_as_frei0r PROJECT CLIP "R|G|B|MODE" WORK [MELT_ARGS...]
#                  # melt's frames of PROJECT are frei0r_frames' of CLIP, and not CLIP's own
#   project_renders_as_melt_filter PROJECT CLIP "FILTER [PROPERTY=VALUE...]" WORK [MELT_ARGS...]
#                  # melt's frames of PROJECT are melt's of CLIP through FILTER (with the
#                  # properties given, the rest its defaults) in a profile of CLIP's size,
#                  # and not CLIP's own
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

# The level the plug-in takes from a saved threshold (round(value * 255)); anything that is
# not a number as it is.
threshold_level() {
    awk -v v="$1" 'BEGIN { if (v ~ /^[0-9.]+$/) printf "%d", v * 255 + 0.5; else print v }'
}

# Renders PROJECT with melt (MELT_ARGS follow the project, e.g. out=N) into the folder WORK;
# fails, saying why, unless its frames are byte for byte CLIP through ffmpeg's frei0r filter
# at PARAMS and that filter changed CLIP.
project_renders_as_frei0r() {
    local project=$1 clip=$2 params=$3 work=$4
    shift 4
    rm -f -- "$work/rendered.mkv" "$work/in.bgra" "$work/rendered.bgra" "$work/expected.bgra"
    timeout 120 melt -quiet "$project" "$@" -consumer "avformat:$work/rendered.mkv" \
        vcodec=ffv1 pix_fmt=bgra an=1 real_time=-1 </dev/null ||
        { echo "melt failed on $project" >&2; return 1; }
    clip_frames "$clip" "$work/in.bgra"
    clip_frames "$work/rendered.mkv" "$work/rendered.bgra"
    frei0r_frames "$clip" "$params" "$work/expected.bgra"
    [ "$(stat -c %s "$work/rendered.bgra")" -eq "$(stat -c %s "$work/in.bgra")" ] ||
        { echo "melt rendered $(stat -c %s "$work/rendered.bgra") bytes, the clip has" \
            "$(stat -c %s "$work/in.bgra")" >&2; return 1; }
    ! cmp -s "$work/in.bgra" "$work/expected.bgra" ||
        { echo "ffmpeg's frei0r filter changed nothing of the clip" >&2; return 1; }
    cmp "$work/expected.bgra" "$work/rendered.bgra" ||
        { echo "$project renders otherwise than ffmpeg's frei0r filter at $params" >&2; return 1; }
}

project_renders_as_melt_filter() {
    local project=$1 clip=$2 filter=$3 work=$4
    shift 4
    rm -f -- "$work/rendered.mkv" "$work/expected.mkv" "$work/in.bgra" "$work/rendered.bgra" \
        "$work/expected.bgra"
    melt_render() {
        timeout 120 melt -quiet "$@" vcodec=ffv1 pix_fmt=bgra an=1 real_time=-1 </dev/null
    }
    melt_render "$project" "$@" -consumer "avformat:$work/rendered.mkv" ||
        { echo "melt failed on $project" >&2; return 1; }
    local size width height
    size=$(timeout 30 ffprobe -v error -select_streams v:0 -show_entries stream=width,height \
        -of csv=p=0 "$clip")
    IFS=, read -r width height <<<"$size"
    printf '%s\n' "description=the clip's" "width=$width" "height=$height" progressive=1 \
        sample_aspect_num=1 sample_aspect_den=1 "display_aspect_num=$width" \
        "display_aspect_den=$height" frame_rate_num=25 frame_rate_den=1 colorspace=709 \
        >"$work/clip.profile"
    # shellcheck disable=SC2086 # the filter and its properties, one word each
    melt_render -profile "$work/clip.profile" "$clip" "$@" -filter $filter \
        -consumer "avformat:$work/expected.mkv" ||
        { echo "melt failed on $clip through $filter" >&2; return 1; }
    clip_frames "$clip" "$work/in.bgra"
    clip_frames "$work/rendered.mkv" "$work/rendered.bgra"
    clip_frames "$work/expected.mkv" "$work/expected.bgra"
    ! cmp -s "$work/in.bgra" "$work/expected.bgra" ||
        { echo "melt's $filter filter changed nothing of the clip" >&2; return 1; }
    cmp "$work/expected.bgra" "$work/rendered.bgra" ||
        { echo "$project renders otherwise than melt's $filter filter" >&2; return 1; }
}
