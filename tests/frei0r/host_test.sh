#!/usr/bin/env bash
# One frei0r host that nobody here wrote (ffmpeg, GStreamer or MLT) loads the plug-in from
# FREI0R_PATH and filters noisy raw BGRA frames; its output must be byte for byte what the
# engine itself gives on the same frames. Lossless all the way: raw BGRA, or FFV1 for MLT.
#
#   host_test.sh ffmpeg|gstreamer|mlt WxH --plugin-dir DIR --native-reference PROGRAM
#                --inject-streaks PROGRAM
#
# ffmpeg 5.1 pads the rows it hands to frei0r plug-ins to 64 bytes, so at a width that is
# not a multiple of 16 the test runs the README's command, which pads the frame to one and
# crops it back (columns are filtered independently, so the result is exact).
set -euo pipefail

die() {
    echo "host_test: $*" >&2
    exit 1
}

[ $# -ge 2 ] || die "give the host and the frame size"
host=$1
size=$2
shift 2
plugin_dir="" reference="" inject=""
while [ $# -gt 0 ]; do
    case $1 in
    --plugin-dir) plugin_dir=${2:?}; shift 2 ;;
    --native-reference) reference=${2:?}; shift 2 ;;
    --inject-streaks) inject=${2:?}; shift 2 ;;
    *) die "unknown argument $1" ;;
    esac
done
[[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || die "size WxH, not $size"
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
[ -f "$plugin_dir/torvane.so" ] || die "no torvane.so in '$plugin_dir'"
[ -x "$reference" ] || die "no native reference program at '$reference'"
[ -x "$inject" ] || die "no inject_streaks program at '$inject'"
case $host in
ffmpeg) tools=(ffmpeg) ;;
gstreamer) tools=(ffmpeg gst-launch-1.0) ;;
mlt) tools=(ffmpeg melt) ;;
*) die "unknown host $host" ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
done

plugin_dir=$(cd "$plugin_dir" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
# Hosts look for plug-ins and keep caches under HOME; this run's are its own.
export HOME=$work XDG_CACHE_HOME=$work/cache FREI0R_PATH=$plugin_dir

frames=12
# Thresholds far apart per channel, and the closed band, which is neither the default
# (repair) nor the module's usual open band, so that a mix-up of byte order, a lost parameter
# or the wrong mode shows.
red=20 green=28 blue=36 mode=closed
fraction() { awk -v t="$1" 'BEGIN { printf "%.17g", t / 255 }'; }
r=$(fraction $red) g=$(fraction $green) b=$(fraction $blue)

# testsrc2 rounds odd sizes down to even ones: make a larger picture and crop it.
set +e
timeout 60 ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc2=size=$((width + 1))x$((height + 1)):rate=25" \
    -vf "format=bgra,crop=$width:$height:0:0" -frames:v $frames -f rawvideo -pix_fmt bgra - |
    timeout 60 "$inject" --size "$size" --seed 3 --amplitude 14:23 --streaks 30 --speckle 20 \
        >"$work/in.bgra"
stages=("${PIPESTATUS[@]}")
set -e
[ "${stages[*]}" = "0 0" ] || die "making the noisy frames failed (stages exited ${stages[*]})"
[ "$(stat -c %s "$work/in.bgra")" -eq $((width * height * 4 * frames)) ] ||
    die "the noisy input is not $frames frames of $size"

timeout 60 "$reference" --size "$size" --thresholds "$red:$green:$blue" --mode $mode \
    <"$work/in.bgra" >"$work/expected.bgra"
if cmp -s "$work/in.bgra" "$work/expected.bgra"; then
    die "the native library changed nothing: the input has no noise it removes"
fi

raw_in=(-f rawvideo -pix_fmt bgra -video_size "$size" -framerate 25)
case $host in
ffmpeg)
    frei0r="frei0r=filter_name=torvane:filter_params=$r|$g|$b|$mode"
    if [ $((width % 16)) -eq 0 ]; then
        filters=$frei0r
    else
        filters="format=bgra,pad=w=ceil(iw/16)*16,$frei0r,crop=w=$width:x=0"
    fi
    timeout 120 ffmpeg -nostdin -hide_banner -loglevel error "${raw_in[@]}" -i "$work/in.bgra" \
        -vf "$filters" -f rawvideo -pix_fmt bgra "$work/out.bgra"
    ;;
gstreamer)
    # A registry of this run's own, so that GStreamer scans FREI0R_PATH afresh. Two
    # branches, each on a streaming thread of its own with an instance of its own: the
    # test's settings, and no properties at all (the plug-in's defaults, as GStreamer
    # read them from it: the repair mode).
    export GST_REGISTRY=$work/gst-registry.bin
    timeout 60 "$reference" --size "$size" --mode repair \
        <"$work/in.bgra" >"$work/expected-defaults.bgra"
    timeout 120 gst-launch-1.0 -q filesrc location="$work/in.bgra" \
        ! rawvideoparse width="$width" height="$height" format=bgra framerate=25/1 \
        ! tee name=split \
        split. ! queue ! frei0r-filter-torvane red="$r" green="$g" blue="$b" mode=$mode \
        ! filesink location="$work/out.bgra" \
        split. ! queue ! frei0r-filter-torvane ! filesink location="$work/out-defaults.bgra"
    cmp "$work/expected-defaults.bgra" "$work/out-defaults.bgra" ||
        die "gstreamer at $size with the plug-in's defaults differs from the native library"
    ;;
mlt)
    # A profile of the frames' own size, square pixels and rate: MLT scales frames to
    # its profile otherwise.
    cat >"$work/profile" <<PROFILE
description=frames of the test
frame_rate_num=25
frame_rate_den=1
width=$width
height=$height
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$width
display_aspect_den=$height
colorspace=709
PROFILE
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error "${raw_in[@]}" -i "$work/in.bgra" \
        -c:v ffv1 -pix_fmt bgra "$work/in.mkv"
    # real_time=-3: three render threads, each with an instance of its own, dropping no frame.
    timeout 120 melt -quiet -profile "$work/profile" "$work/in.mkv" \
        -filter frei0r.torvane red="$r" green="$g" blue="$b" mode=$mode \
        -consumer "avformat:$work/out.mkv" vcodec=ffv1 pix_fmt=bgra an=1 real_time=-3 </dev/null
    timeout 60 ffmpeg -nostdin -hide_banner -loglevel error -i "$work/out.mkv" \
        -f rawvideo -pix_fmt bgra "$work/out.bgra"
    ;;
esac

[ -f "$work/out.bgra" ] || die "$host wrote no frames"
if ! cmp "$work/expected.bgra" "$work/out.bgra"; then
    die "$host at $size: $(stat -c %s "$work/out.bgra") bytes differ from the native library's" \
        "$(stat -c %s "$work/expected.bgra")"
fi
echo "host_test: $host at $size: $frames frames exactly as the native library gives them"
