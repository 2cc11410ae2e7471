#!/usr/bin/env bash
# The before/after picture from two small RGB clips: its size; in each column the frame
# asked for, from the right clip, unscaled below the outlined region; the detail enlarged
# without smoothing; captions that would need escaping in a filter graph; the right
# caption's default, which names the clip and no filter; and refusals
# that leave no picture behind.
#   before_after_test.sh BEFORE_AFTER_SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "before_after_test: $*" >&2
    exit 1
}

# Lossless RGB, so that the picture's pixels can be compared with the decoded frames.
clip() {
    ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$1:rate=25" $2 -frames:v 5 \
        -c:v ffv1 -pix_fmt bgr0 "file:$work/$3"
}
clip 160x120 "-vf noise=alls=30:allf=t" before.mkv
clip 160x120 "" after.mkv
clip 96x72 "" small.mkv

size() {
    ffprobe -v error -show_entries stream=width,height -of csv=p=0:s=x "file:$1"
}
# raw RGB of a region of frame N of a clip (N empty: of a picture)
region() {
    local file=$1 frame=$2 crop=$3
    local select=""
    [ -z "$frame" ] || select="select=eq(n\\,$frame),"
    ffmpeg -nostdin -v error -y -i "file:$file" -vf "${select}crop=$crop" -frames:v 1 \
        -pix_fmt rgb24 -f rawvideo "file:$4"
}

# Defaults on a 160x120 frame: detail 40x22 at 37,2; caption bar 24 rows.
picture="$work/out.png"
"$script" --frame 3 "$work/before.mkv" "$work/after.mkv" "$picture" 2>/dev/null
[ "$(size "$picture")" = 320x232 ] || fail "picture is $(size "$picture"), not 320x232"
for column in "0 before.mkv" "160 after.mkv"; do
    read -r x name <<<"$column"
    region "$picture" "" "160:96:$x:48" "$work/shown.rgb"
    region "$work/$name" 3 "160:96:0:24" "$work/frame3.rgb"
    region "$work/$name" 2 "160:96:0:24" "$work/frame2.rgb"
    ! cmp -s "$work/frame2.rgb" "$work/frame3.rgb" || fail "frames 2 and 3 of $name are alike"
    cmp -s "$work/shown.rgb" "$work/frame3.rgb" || fail "the column at x=$x is not frame 3 of $name"
done
# Without smoothing every 4x4 block of the enlarged detail is one colour: shrinking it by
# picking pixels and enlarging it again changes nothing.
detail="160:88:0:144"
ffmpeg -nostdin -v error -i "file:$picture" \
    -vf "crop=$detail,scale=iw/4:ih/4:flags=neighbor,scale=iw*4:ih*4:flags=neighbor" \
    -pix_fmt rgb24 -f rawvideo "file:$work/blocks.rgb"
region "$picture" "" "$detail" "$work/detail.rgb"
cmp -s "$work/detail.rgb" "$work/blocks.rgb" || fail "the enlarged detail is smoothed"

# A detail region of our own, captions with the filter graph's special characters.
"$script" --frame 4 --detail 24x10+70+100 --before-caption "a:b, 'c' [d]; %{n} \\e" \
    --after-caption "=;," "$work/before.mkv" "$work/after.mkv" "$work/own.png" 2>/dev/null ||
    fail "refused a detail region and captions it should take"
[ "$(size "$work/own.png")" = 320x184 ] || fail "own.png is $(size "$work/own.png"), not 320x184"

# The right caption says what the caller says made the right clip; without one, it names
# that clip's file and claims nothing of how it was made. Pictures alike are captioned alike.
# default caption | the caption it must equal | the caption it must differ from
while IFS='|' read -r caption same other; do
    for shown in "$same" "$other"; do
        "$script" --frame 1 --after-caption "$shown" "$work/before.mkv" "$work/after.mkv" \
            "$work/captioned.png" 2>/dev/null || fail "refused the caption \"$shown\""
        mv "$work/captioned.png" "$work/captioned-${shown//[^a-z]/}.png"
    done
    args=(--frame 1)
    [ "$caption" = default ] || args+=(--after-caption "$caption")
    "$script" "${args[@]}" "$work/before.mkv" "$work/after.mkv" "$work/caption.png" 2>/dev/null
    cmp -s "$work/caption.png" "$work/captioned-${same//[^a-z]/}.png" ||
        fail "the \"$caption\" caption is not \"$same\""
    ! cmp -s "$work/caption.png" "$work/captioned-${other//[^a-z]/}.png" ||
        fail "the \"$caption\" caption reads as \"$other\""
done <<'CASES'
default|after: after.mkv|after: through the module, default thresholds
after: torvane --mode open|after: torvane --mode open|after: after.mkv
CASES

# Refusals: non-zero, a message, no picture and no partial file.
printf 'old\n' >"$work/kept.png"
while IFS='|' read -r expected args; do
    read -r -a argv <<<"$args"
    status=0
    "$script" "${argv[@]/#@/$work/}" "$work/kept.png" 2>"$work/err" || status=$?
    [ "$status" -ne 0 ] || fail "exit 0 for: $args"
    grep -qF -- "$expected" "$work/err" || fail "no \"$expected\" for $args in: $(cat "$work/err")"
    [ "$(cat "$work/kept.png")" = old ] || fail "a refused run replaced the picture ($args)"
    ! ls -A "$work" | grep -q '\.partial$' || fail "a partial file was left behind ($args)"
done <<'CASES'
frame 5 is not in both clips|--frame 5 @before.mkv @after.mkv
differ in frame size|@before.mkv @small.mkv
wider than a quarter|--detail 41x10+0+0 @before.mkv @after.mkv
does not lie inside|--detail 20x10+150+0 @before.mkv @after.mkv
cannot read clip|@missing.mkv @after.mkv
unknown option --zoom|--zoom @before.mkv @after.mkv
CASES
echo "before_after_test: passed"
