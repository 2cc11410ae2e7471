#!/usr/bin/env bash
# One frame of two clips side by side, before and after filtering, each with a caption
# above, a detail region outlined, and below it that region enlarged four times without
# smoothing, so that one-row spikes stay one row high. One ffmpeg filter graph.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: before-after.sh [options] [--] BEFORE_CLIP AFTER_CLIP OUT.png

Draws frame N of BEFORE_CLIP (left) and of AFTER_CLIP (right) into OUT.png: a caption
bar, the whole frame with the detail region outlined, and the detail region enlarged
four times (nearest neighbour) below it. Both clips must have the same frame size. OUT
appears only when the picture was drawn; it is replaced if it exists.

Options:
  --frame N            the frame to show, counted from 0 (default 45)
  --detail WxH+X+Y     the detail region in frame pixels, at most a quarter of the frame
                       wide (default: 180x90+170+10 on a 720x480 frame, scaled with the
                       frame size)
  --before-caption T   the left caption (default "before: one-row streaks and line noise")
  --after-caption T    the right caption: say what made AFTER_CLIP, such as "after:
                       torvane --mode open" (default "after: " and AFTER_CLIP's file
                       name, as this script cannot know what made it)
  -h, --help           show this text

Needs ffmpeg, ffprobe and the DejaVu Sans font (fonts-dejavu-core).
EOF
}

die() {
    echo "before-after: $*" >&2
    exit 1
}

frame=45
detail=""
before_caption="before: one-row streaks and line noise"
after_caption="" after_caption_given=no
positional=()
while [ $# -gt 0 ]; do
    case $1 in
    --frame) [ $# -ge 2 ] || die "--frame needs a number"; frame=$2; shift 2 ;;
    --detail) [ $# -ge 2 ] || die "--detail needs WxH+X+Y"; detail=$2; shift 2 ;;
    --before-caption) [ $# -ge 2 ] || die "--before-caption needs a text"; before_caption=$2; shift 2 ;;
    --after-caption) [ $# -ge 2 ] || die "--after-caption needs a text"; after_caption=$2; after_caption_given=yes; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    --) shift; positional+=("$@"); break ;;
    -*) die "unknown option $1 (try --help)" ;;
    *) positional+=("$1"); shift ;;
    esac
done
[ ${#positional[@]} -eq 3 ] || die "give BEFORE_CLIP, AFTER_CLIP and OUT.png (try --help)"
[[ $frame =~ ^[0-9]{1,7}$ ]] || die "--frame needs a whole number, not \"$frame\""
frame=$((10#$frame))

for tool in ffmpeg ffprobe; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/ensure-setup.sh installs it)"
done
font=$(find /usr/share/fonts -name DejaVuSans.ttf -print -quit 2>/dev/null || true)
[ -n "$font" ] || die "no DejaVuSans.ttf under /usr/share/fonts (package fonts-dejavu-core)"

clips=()
for clip in "${positional[@]:0:2}"; do
    [ -f "$clip" ] && [ -r "$clip" ] || die "cannot read clip $clip"
    clips+=("$(realpath -- "$clip")")
done
output=${positional[2]}
[ $after_caption_given = yes ] || after_caption="after: $(basename -- "${positional[1]}")"
[ ! -d "$output" ] || die "output $output is a folder"
out_dir=$(dirname -- "$output")
[ -d "$out_dir" ] && [ -w "$out_dir" ] || die "cannot write into folder $out_dir"
out_dir_abs=$(realpath -- "$out_dir")
out_name=$(basename -- "$output")

frame_size() {
    ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x \
        "file:$1" || true
}
size=$(frame_size "${clips[0]}")
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || die "no video stream in ${positional[0]}"
[ "$(frame_size "${clips[1]}")" = "$size" ] ||
    die "the clips differ in frame size (${positional[0]}: $size, ${positional[1]}: $(frame_size "${clips[1]}"))"
width=${size%x*} height=${size#*x}

if [ -z "$detail" ]; then
    detail="$((width / 4))x$((height * 3 / 16))+$((width * 17 / 72))+$((height / 48))"
fi
[[ $detail =~ ^([0-9]{1,5})x([0-9]{1,5})\+([0-9]{1,5})\+([0-9]{1,5})$ ]] ||
    die "--detail needs WxH+X+Y, not \"$detail\""
dw=$((10#${BASH_REMATCH[1]})) dh=$((10#${BASH_REMATCH[2]}))
dx=$((10#${BASH_REMATCH[3]})) dy=$((10#${BASH_REMATCH[4]}))
[ "$dw" -ge 1 ] && [ "$dh" -ge 1 ] && [ $((dx + dw)) -le "$width" ] && [ $((dy + dh)) -le "$height" ] ||
    die "the detail region $detail does not lie inside the ${size} frame"
[ $((4 * dw)) -le "$width" ] || die "the detail region $detail is wider than a quarter of the frame"

# The caption bar and its type grow with the frame: 36 and 22 pixels on a 720-wide one.
# Both captions stand on one baseline, whatever their letters reach above or below it.
bar=$((width / 20 < 24 ? 24 : width / 20))
font_size=$((bar * 11 / 18))
baseline=$((bar * 13 / 18))
background=0x202020

work=$(mktemp -d "${TMPDIR:-/tmp}/before-after.XXXXXX")
partial=""
cleanup() {
    rm -rf "$work"
    if [ -n "$partial" ]; then
        rm -f -- "$partial"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The font and the captions under plain names in the work folder, so that no path or
# caption needs escaping inside the filter graph; the captions are drawn as they are.
ln -s "$font" "$work/font.ttf"
printf '%s' "$before_caption" >"$work/before.txt"
printf '%s' "$after_caption" >"$work/after.txt"

column() {
    local input=$1 caption=$2 name=$3
    printf '%s' "[$input:v]select=eq(n\\,$frame),format=rgb24,setsar=1,split[${name}_frame][${name}_zoom];"
    printf '%s' "[${name}_zoom]crop=$dw:$dh:$dx:$dy,scale=iw*4:ih*4:flags=neighbor,"
    printf '%s' "pad=$width:ih:(ow-iw)/2:0:color=$background[${name}_detail];"
    printf '%s' "[${name}_frame]drawbox=x=$dx:y=$dy:w=$dw:h=$dh:color=white:t=2,"
    printf '%s' "pad=iw:ih+$bar:0:$bar:color=$background,"
    printf '%s' "drawtext=fontfile=font.ttf:textfile=$caption:expansion=none:fontcolor=white:"
    printf '%s' "fontsize=$font_size:x=(w-text_w)/2:y=$baseline-ascent[${name}_captioned];"
    printf '%s' "[${name}_captioned][${name}_detail]vstack[$name];"
}
graph="$(column 0 before.txt before)$(column 1 after.txt after)[before][after]hstack[picture]"

partial=$(mktemp --suffix=.partial "$out_dir_abs/.$out_name.XXXXXX")
(cd "$work" && ffmpeg -nostdin -hide_banner -loglevel error -y \
    -i "file:${clips[0]}" -i "file:${clips[1]}" -filter_complex "$graph" -map '[picture]' \
    -frames:v 1 -update 1 -c:v png -f image2 "file:$partial") ||
    die "ffmpeg failed; $output was not written"
[ -s "$partial" ] || die "frame $frame is not in both clips; $output was not written"

chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$partial"
mv -f -- "$partial" "$output"
partial=""
echo "before-after: wrote $output (frame $frame, detail $detail enlarged four times)" >&2
