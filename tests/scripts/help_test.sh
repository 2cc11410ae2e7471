#!/usr/bin/env bash
# Every script (shell, and awk run by its own first line) answers --help and -h with its
# usage on standard output, exits 0 and does nothing else: it is run from a copy of scripts/ with every program it could start to
# build, install, filter or encode replaced by a stand-in that records the call, and with
# its own empty HOME and TMPDIR; afterwards nothing may have been called or created.
#   help_test.sh SCRIPTS_FOLDER
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "help_test: $*" >&2
    exit 1
}

mkdir -p "$work/repo/scripts" "$work/bin" "$work/home" "$work/tmp"
cp "$scripts"/*.sh "$scripts"/*.awk "$work/repo/scripts/"
for program in cmake ctest ninja apt-get dpkg dpkg-query sudo wine wineserver wineboot \
    Xvfb ffmpeg ffprobe zip git i686-w64-mingw32-objdump; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$program" "$work/calls" >"$work/bin/$program"
    chmod +x "$work/bin/$program"
done
find "$work/repo" "$work/home" "$work/tmp" | LC_ALL=C sort >"$work/before"

for script in "$work/repo/scripts"/*.sh "$work/repo/scripts"/*.awk; do
    name=$(basename "$script")
    run=(bash "$script")
    [[ $name != *.awk ]] || run=("$script")
    for option in --help -h; do
        status=0
        env PATH="$work/bin:$PATH" HOME="$work/home" TMPDIR="$work/tmp" \
            timeout 20 "${run[@]}" "$option" >"$work/out" 2>"$work/err" </dev/null || status=$?
        [ "$status" -eq 0 ] || fail "$name $option exited $status: $(cat "$work/err")"
        grep -q "^usage: $name" "$work/out" || fail "$name $option printed no \"usage: $name\" line"
        [ ! -s "$work/calls" ] || fail "$name $option ran: $(cat "$work/calls")"
    done
done
find "$work/repo" "$work/home" "$work/tmp" | LC_ALL=C sort >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "--help or -h left files behind (above)"
echo "help_test: passed"
