#!/usr/bin/env bash
# The element torvane in gst-launch-1.0, headless, with a registry of the run's own and the
# build's plug-in folder on GST_PLUGIN_PATH. Each group is one test:
#
#   formats      every format the element lists, from videotestsrc: it runs and gives the
#                same format back
#   as_torvane   on the same damaged frames the element gives what torvane gives, format by
#                format (from FFV1 files through avdec_ffv1 where FFV1 stores the format,
#                from raw frames through rawvideoparse where not), compared after a lossless
#                repacking into the planar or BGRA format torvane filters
#   interlaced   an interlaced 4:2:2 clip with streaks in one field: what torvane gives it
#   temporal     the temporal repair: a still picture with a streak two rows high on one
#                frame, as torvane repairs it; and on a longer clip as many frames out as in,
#                at torvane's time stamps
#
#   element_test.sh GROUP --plugin-dir DIR --torvane PROGRAM [--preload "LIBS"]
#
# --preload: the sanitizers' run-time libraries, for a plug-in built with them (gst-launch-1.0
# is not).
set -euo pipefail

die() {
    echo "element_test: $*" >&2
    exit 1
}

[ $# -ge 1 ] || die "give the group"
group=$1
shift
plugin_dir="" torvane="" preload=""
while [ $# -gt 0 ]; do
    case $1 in
    --plugin-dir) plugin_dir=${2:?}; shift 2 ;;
    --torvane) torvane=${2:?}; shift 2 ;;
    --preload) preload=${2-}; shift 2 ;;
    *) die "unknown argument $1" ;;
    esac
done
[ -f "$plugin_dir/libgsttorvane.so" ] || die "no libgsttorvane.so in '$plugin_dir'"
[ -x "$torvane" ] || die "no torvane program at '$torvane'"
for tool in ffmpeg ffprobe gst-launch-1.0 gst-inspect-1.0; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
done

plugin_dir=$(cd "$plugin_dir" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export HOME=$work TMPDIR=$work XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work
export GST_REGISTRY=$work/gst-registry.bin GST_PLUGIN_PATH=$plugin_dir
export ASAN_OPTIONS=detect_leaks=0

# gst-launch-1.0 with the plug-in; its messages go to the test's output.
gst() {
    LD_PRELOAD=$preload timeout 120 gst-launch-1.0 -q "$@"
}
ff() {
    timeout 120 ffmpeg -nostdin -hide_banner -loglevel error -y "$@"
}
LD_PRELOAD=$preload timeout 60 gst-inspect-1.0 torvane >/dev/null ||
    die "GStreamer does not find the element torvane in $plugin_dir"
LD_PRELOAD=$preload timeout 60 gst-inspect-1.0 avdec_ffv1 >/dev/null ||
    die "no avdec_ffv1: install gstreamer1.0-libav (scripts/setup.sh)"

size=320x240
width=320 height=240
# Streaks one row high, light and dark, over a moving test picture, and a speck of noise.
damage="drawbox=x=20:y=61:w=200:h=1:color=white:t=fill,drawbox=x=70:y=130:w=150:h=1:color=black:t=fill,drawbox=x=9:y=190:w=60:h=1:color=yellow:t=fill"

# The element's format, FFmpeg's name of it, the format torvane filters it as, and the way in.
# (v210's rows, 128-byte aligned, are laid out alike by both.)
formats="I420 yuv420p yuv420p ffv1
Y42B yuv422p yuv422p ffv1
Y444 yuv444p yuv444p ffv1
NV12 nv12 yuv420p raw
YUY2 yuyv422 yuv422p raw
UYVY uyvy422 yuv422p raw
I420_10LE yuv420p10le yuv420p10le ffv1
I422_10LE yuv422p10le yuv422p10le ffv1
Y444_10LE yuv444p10le yuv444p10le ffv1
P010_10LE p010le yuv420p10le raw
v210 v210 yuv422p10le raw
GRAY8 gray gray ffv1
GRAY16_LE gray16le gray16le ffv1
BGRA bgra bgra ffv1
RGBA rgba bgra raw
BGRx bgr0 bgra raw
RGBx rgb0 bgra raw"

# Decoded to raw frames of pix_fmt: file [ffmpeg input options...] -- pix_fmt out
raw_of() {
    local pix_fmt=$1 out=$2
    shift 2
    ff "$@" -f rawvideo -pix_fmt "$pix_fmt" "$out"
}

group_formats() {
    local format rest out
    while read -r format rest; do
        out=$work/$format.txt
        LD_PRELOAD=$preload timeout 60 gst-launch-1.0 -v videotestsrc num-buffers=3 pattern=snow \
            ! "video/x-raw,format=$format,width=63,height=35,framerate=25/1" \
            ! torvane name=filter ! fakesink >"$out" ||
            die "$format: gst-launch-1.0 failed"
        grep -q "filter.GstPad:src: caps = video/x-raw, format=(string)$format," "$out" ||
            die "$format: the element's output is not $format: $(grep 'filter.GstPad:src' "$out")"
    done <<<"$formats"
    echo "element_test: every format runs and comes out as it went in"
}

# One row of as_torvane: FORMAT FFMPEG_NAME TORVANE_FORMAT WAY MODE [W H]
same_as_torvane() {
    local format=$1 name=$2 planar=$3 way=$4 mode=$5 w=${6:-$width} h=${7:-$height}
    local row=$work/$format-$mode-${w}x$h
    mkdir -p "$row"
    local properties=(mode="$mode" temporal=false)
    local options=(--mode "$mode" --temporal off --quiet)
    # Thresholds far apart by role, so that a mix-up of planes or bytes shows.
    if [ "$mode" = closed ] && [ "$planar" = bgra ]; then
        properties+=(red=20 green=28 blue=36)
        options+=(--red 20 --green 28 --blue 36)
    elif [ "$mode" = closed ]; then
        properties+=(luma=20 chroma=12 cb=9)
        options+=(--luma 20 --chroma 12 --cb 9)
    fi
    # testsrc2 rounds odd sizes down: a larger picture cropped.
    ff -f lavfi -i "testsrc2=size=$((w + 1))x$((h + 1)):rate=25,crop=$w:$h:0:0,format=$planar,$damage" \
        -frames:v 4 -pix_fmt "$planar" -c:v ffv1 "$row/torvane-in.mkv"
    timeout 120 "$torvane" "${options[@]}" "$row/torvane-in.mkv" "$row/torvane-out.mkv" ||
        die "$format $mode: torvane failed"
    raw_of "$planar" "$row/expected" -i "$row/torvane-out.mkv"
    raw_of "$planar" "$row/input" -i "$row/torvane-in.mkv"
    cmp -s "$row/input" "$row/expected" && die "$format $mode: torvane changed nothing"
    if [ "$way" = ffv1 ]; then
        ff -i "$row/torvane-in.mkv" -pix_fmt "$name" -c:v ffv1 "$row/in.mkv"
        gst filesrc location="$row/in.mkv" ! matroskademux ! avdec_ffv1 \
            ! "video/x-raw,format=$format" ! torvane "${properties[@]}" ! avenc_ffv1 \
            ! matroskamux ! filesink location="$row/out.mkv" || die "$format $mode: gst failed"
        raw_of "$planar" "$row/got" -i "$row/out.mkv"
    else
        # v210 is a codec of FFmpeg's, not a pixel format.
        local raw_in=(-f rawvideo -pix_fmt "$name") raw_out=(-pix_fmt "$name")
        [ "$name" = v210 ] && raw_in=(-f v210) raw_out=(-c:v v210)
        ff -i "$row/torvane-in.mkv" "${raw_out[@]}" -f rawvideo "$row/in.raw"
        gst filesrc location="$row/in.raw" \
            ! rawvideoparse width="$w" height="$h" format="$(tr 'A-Z_' 'a-z-' <<<"$format")" \
            framerate=25/1 ! torvane "${properties[@]}" ! filesink location="$row/out.raw" ||
            die "$format $mode: gst failed"
        raw_of "$planar" "$row/got" "${raw_in[@]}" -video_size "${w}x$h" -i "$row/out.raw"
    fi
    cmp "$row/expected" "$row/got" ||
        die "$format $mode at ${w}x$h: the element's frames differ from torvane's"
    rm -rf -- "$row"
}

group_as_torvane() {
    local format name planar way
    while read -r format name planar way; do
        same_as_torvane "$format" "$name" "$planar" "$way" repair
    done <<<"$formats"
    # The band modes' thresholds by role; an odd size through avdec.
    same_as_torvane I420 yuv420p yuv420p ffv1 closed
    same_as_torvane YUY2 yuyv422 yuv422p raw closed
    same_as_torvane RGBx rgb0 bgra raw closed
    same_as_torvane Y444_10LE yuv444p10le yuv444p10le ffv1 open
    same_as_torvane I420 yuv420p yuv420p ffv1 repair 327 241
    echo "element_test: every format as torvane gives it"
}

group_interlaced() {
    # Streaks in the bottom field only; the stream says top field first.
    local field_damage="drawbox=x=20:y=61:w=200:h=1:color=white:t=fill,drawbox=x=70:y=131:w=150:h=1:color=black:t=fill"
    local mode
    ff -f lavfi -i "testsrc2=size=$size:rate=25,format=yuv422p,$field_damage" -frames:v 4 \
        -c:v ffv1 -field_order tt -flags +ilme+ildct "$work/in.mkv"
    for mode in repair closed; do
        timeout 120 "$torvane" --mode $mode --temporal off --quiet "$work/in.mkv" \
            "$work/torvane-$mode.mkv" || die "torvane failed"
        timeout 120 "$torvane" --mode $mode --temporal off --fields off --quiet "$work/in.mkv" \
            "$work/progressive-$mode.mkv" || die "torvane failed"
        raw_of yuv422p "$work/expected" -i "$work/torvane-$mode.mkv"
        raw_of yuv422p "$work/progressive" -i "$work/progressive-$mode.mkv"
        cmp -s "$work/expected" "$work/progressive" &&
            die "$mode: torvane gives the interlaced clip what it gives a progressive one"
        gst filesrc location="$work/in.mkv" ! matroskademux ! avdec_ffv1 \
            ! video/x-raw,interlace-mode=interleaved ! torvane mode=$mode temporal=false \
            ! avenc_ffv1 ! matroskamux ! filesink location="$work/out.mkv" || die "gst failed"
        raw_of yuv422p "$work/got" -i "$work/out.mkv"
        cmp "$work/expected" "$work/got" ||
            die "$mode: the element's interlaced frames differ from torvane's"
    done
    echo "element_test: interlaced caps repaired as torvane repairs the interlaced file"
}

# The time stamps and durations of a file's frames, one line each.
frame_times() {
    timeout 60 ffprobe -v error -select_streams v -show_entries frame=pts,duration \
        -of csv=p=0 "$1"
}

group_temporal() {
    # A still picture, a streak two rows high on its middle frame: only the frames around
    # tell it from the picture.
    ff -f lavfi -i "testsrc2=size=$size:rate=25,format=yuv420p,trim=end_frame=1,loop=loop=2:size=1,setpts=N/25/TB,drawbox=x=30:y=100:w=200:h=2:color=white:t=fill:enable='eq(n,1)'" \
        -frames:v 3 -c:v ffv1 "$work/still.mkv"
    timeout 120 "$torvane" --quiet "$work/still.mkv" "$work/torvane-still.mkv" ||
        die "torvane failed"
    timeout 120 "$torvane" --quiet --temporal off "$work/still.mkv" "$work/spatial.mkv" ||
        die "torvane failed"
    raw_of yuv420p "$work/expected" -i "$work/torvane-still.mkv"
    raw_of yuv420p "$work/spatial" -i "$work/spatial.mkv"
    cmp -s "$work/expected" "$work/spatial" &&
        die "the frames around change nothing on the still picture"
    gst filesrc location="$work/still.mkv" ! matroskademux ! avdec_ffv1 ! torvane \
        ! avenc_ffv1 ! matroskamux ! filesink location="$work/out-still.mkv" || die "gst failed"
    raw_of yuv420p "$work/got" -i "$work/out-still.mkv"
    cmp "$work/expected" "$work/got" ||
        die "the temporal repair's frames differ from torvane's on the still picture"

    # A moving clip: every frame out, the last one too, with torvane's times.
    ff -f lavfi -i "testsrc2=size=$size:rate=25,format=yuv420p,$damage" -frames:v 11 \
        -c:v ffv1 "$work/moving.mkv"
    timeout 120 "$torvane" --quiet "$work/moving.mkv" "$work/torvane-moving.mkv" ||
        die "torvane failed"
    gst filesrc location="$work/moving.mkv" ! matroskademux ! avdec_ffv1 ! torvane \
        ! avenc_ffv1 ! matroskamux ! filesink location="$work/out-moving.mkv" ||
        die "gst failed"
    frame_times "$work/moving.mkv" >"$work/times-in"
    frame_times "$work/torvane-moving.mkv" >"$work/times-torvane"
    frame_times "$work/out-moving.mkv" >"$work/times-element"
    [ "$(wc -l <"$work/times-in")" -eq 11 ] || die "the moving clip is not 11 frames"
    diff "$work/times-torvane" "$work/times-element" ||
        die "the element's frames and times differ from torvane's"
    echo "element_test: the temporal repair as torvane's, every frame at its time"
}

case $group in
formats | as_torvane | interlaced | temporal) "group_$group" ;;
*) die "unknown group $group" ;;
esac
