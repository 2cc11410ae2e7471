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

# The same options in the --name=value form give the same noise.
"$tool" --size=32x20 --seed=3 --streaks=30 --input="$work/in.bgra" --output="$work/equals.bgra"
cmp "$work/out.bgra" "$work/equals.bgra"

# A bad value: one line naming the option and the value, a hint, status 2, no output file.
status=0
"$tool" --size 32x20 --streaks 300 --output "$work/refused.bgra" </dev/null >"$work/out" \
    2>"$work/err" || status=$?
test "$status" -eq 2
test "$(head -n 1 "$work/err")" = 'inject_streaks: --streaks: "300" is not a number from 0 to 100'
test "$(tail -n 1 "$work/err")" = 'Try inject_streaks --help.'
test ! -s "$work/out" && test ! -e "$work/refused.bgra"

# Help: the usage on standard output, status 0, and nothing else done, whatever else is given.
"$tool" --size 32x20 --streaks 300 --output "$work/help.bgra" --help </dev/null >"$work/out" \
    2>"$work/err"
grep -q '^usage: inject_streaks --size WxH' "$work/out"
grep -q -- '--amplitude LO:HI' "$work/out"
test ! -s "$work/err" && test ! -e "$work/help.bgra"
echo "inject_streaks: command line checks passed"
