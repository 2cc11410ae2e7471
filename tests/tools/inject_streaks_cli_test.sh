#!/usr/bin/env bash
# The program end to end: frames through a pipe, the count kept, a short frame refused.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frame_bytes=$((32 * 20 * 4))
head -c $((frame_bytes * 5)) /dev/urandom >"$work/in.bgra"

"$tool" --size 32x20 --seed 3 --streaks 30 <"$work/in.bgra" | cat >"$work/out.bgra"
test "$(stat -c %s "$work/out.bgra")" -eq $((frame_bytes * 5))
if cmp -s "$work/in.bgra" "$work/out.bgra"; then
    echo "no noise was added" >&2
    exit 1
fi

"$tool" --size 32x20 --seed 3 --streaks 30 --input "$work/in.bgra" --output "$work/again.bgra"
cmp "$work/out.bgra" "$work/again.bgra"

head -c $((frame_bytes * 2 + 100)) "$work/in.bgra" >"$work/short.bgra"
status=0
"$tool" --size 32x20 <"$work/short.bgra" >"$work/short-out.bgra" 2>"$work/err" || status=$?
test "$status" -eq 1
grep -q 'inside frame 2' "$work/err"
test "$(stat -c %s "$work/short-out.bgra")" -eq $((frame_bytes * 2))

status=0
"$tool" --size 32 </dev/null >/dev/null 2>&1 || status=$?
test "$status" -eq 2
"$tool" --help | grep -q -- '--amplitude'
echo "inject_streaks: command line checks passed"
