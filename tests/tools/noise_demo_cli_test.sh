#!/usr/bin/env bash
# The program end to end: a frame in, a PNG of the expected size out; a short frame refused.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c $((16 * 8 * 4)) /dev/urandom >"$work/frame.bgra"
"$tool" --size 16x8 --difference --output "$work/out.png" <"$work/frame.bgra" >"$work/log"
grep -q 'changed' "$work/log"
# PNG signature, then the IHDR chunk: width 3 panels x 16 + 2 separators x 4, height 8.
test "$(od -An -tx1 -N8 "$work/out.png" | tr -d ' \n')" = 89504e470d0a1a0a
test "$(od -An -tx1 -j16 -N8 "$work/out.png" | tr -d ' \n')" = 0000003800000008

status=0
head -c 100 "$work/frame.bgra" | "$tool" --size 16x8 --output "$work/short.png" 2>"$work/err" ||
    status=$?
test "$status" -eq 1
grep -q 'no whole frame' "$work/err"
test ! -e "$work/short.png"
echo "noise_demo: command line checks passed"
