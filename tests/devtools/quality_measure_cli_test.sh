#!/usr/bin/env bash
# quality_measure end to end: one pixel changed in one channel of a clip the benchmark's
# size and length (640x360, 12 frames) still shows as partly changed and changed, so that
# "no partly changed pixel" can be judged from the printed shares.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c $((640 * 360 * 3 * 12)) /dev/zero >"$work/clean"
# One pixel's first channel set to 1 (changed, not moved by 8) or to 8 (also moved by 8): the
# last three fields are partly-changed%, changed% and moved8 pixels per million, one pixel
# of 2764800 (0.36 per million).
for row in "1 0" "8 1"; do
    read -r value moved <<<"$row"
    cp "$work/clean" "$work/output"
    printf "\\$(printf '%03o' "$value")" | dd of="$work/output" bs=1 seek=1000 conv=notrunc status=none
    line=$("$tool" --size 640x360 --reference "$work/clean" --input "$work/clean" --output "$work/output")
    printf '%s\n' "$line" | awk -F'\t' -v moved="$moved" -v value="$value" '{
        if (NF != 14) { print "expected 14 fields, got " NF ": " $0 > "/dev/stderr"; exit 1 }
        if (!($12 > 0) || !($13 > 0) || $12 != $13) {
            print "one changed pixel lost: partly changed " $12 ", changed " $13 > "/dev/stderr"; exit 1
        }
        if ((moved == 1) != ($14 > 0)) {
            print "set to " value ": moved by 8 per million " $14 > "/dev/stderr"; exit 1
        }
    }'
done
