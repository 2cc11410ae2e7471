#!/usr/bin/env bash
# ensure-setup.sh from a copy of scripts/, with dpkg-query, id, sudo and apt-get replaced
# by stand-ins that record their calls: with every package installed it says so in one line
# and calls nothing that installs; with one missing it names it and runs setup.sh through
# sudo.
#   ensure_setup_test.sh SCRIPTS_FOLDER
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "ensure_setup_test: $*" >&2
    exit 1
}

mkdir -p "$work/scripts" "$work/bin"
cp "$scripts/ensure-setup.sh" "$scripts/setup.sh" "$work/scripts/"
# dpkg-query -W -f='${Status}' PACKAGE: installed unless PACKAGE is $MISSING_PACKAGE.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for package; do :; done
[ "$package" = "${MISSING_PACKAGE:-}" ] && exit 1
printf 'install ok installed'
STUB
# Not root, so that set-up would go through sudo.
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
for program in sudo apt-get dpkg; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$program" "$work/calls" >"$work/bin/$program"
done
chmod +x "$work/bin"/*

run() {
    rm -f "$work/calls"
    touch "$work/calls"
    status=0
    env PATH="$work/bin:$PATH" MISSING_PACKAGE="$1" timeout 20 \
        bash "$work/scripts/ensure-setup.sh" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

run ""
[ "$status" -eq 0 ] || fail "nothing missing: exited $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "set-up: nothing missing" ] ||
    fail "nothing missing: printed \"$(cat "$work/out")\", not \"set-up: nothing missing\""
[ ! -s "$work/err" ] || fail "nothing missing: said on standard error: $(cat "$work/err")"
[ ! -s "$work/calls" ] || fail "nothing missing: ran $(cat "$work/calls")"

run zip
[ "$status" -eq 0 ] || fail "zip missing: exited $status: $(cat "$work/err")"
grep -q "missing packages: zip" "$work/err" || fail "zip missing: not named: $(cat "$work/err")"
! grep -q "nothing missing" "$work/out" || fail "zip missing: said nothing was missing"
[ "$(cat "$work/calls")" = "sudo bash $work/scripts/setup.sh" ] ||
    fail "zip missing: ran \"$(cat "$work/calls")\", not setup.sh through sudo"
echo "ensure_setup_test: passed"
