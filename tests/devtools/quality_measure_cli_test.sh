#!/usr/bin/env bash
# quality_measure end to end: one pixel changed in one channel of a clip the benchmark's
# size and length (640x360, 12 frames) still shows as partly changed and changed, so that
# "no partly changed pixel" can be judged from the printed shares.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c $((640 * 360 * 3 * 12)) /dev/zero >"$work/clean"
cp "$work/clean" "$work/output"
printf '\001' | dd of="$work/output" bs=1 seek=1000 conv=notrunc status=none

line=$("$tool" --size 640x360 --reference "$work/clean" --input "$work/clean" --output "$work/output")
# The last two fields: partly-changed% and changed%, one pixel of 2764800 each.
printf '%s\n' "$line" | awk -F'\t' '{
    if (NF != 13) { print "expected 13 fields, got " NF ": " $0 > "/dev/stderr"; exit 1 }
    if (!($12 > 0) || !($13 > 0) || $12 != $13) {
        print "one changed pixel lost: partly changed " $12 ", changed " $13 > "/dev/stderr"; exit 1
    }
}'
