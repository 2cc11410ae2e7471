#!/usr/bin/env bash
# Runs one command inside a throwaway 32-bit Wine prefix with its own Xvfb display,
# then ends the wineserver and Xvfb it started and removes the prefix.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: with-wine.sh COMMAND [ARGUMENT...]

Runs COMMAND with WINEPREFIX set to a new 32-bit Wine prefix (never ~/.wine) and DISPLAY
to a new Xvfb display, WINEDEBUG=-all; afterwards ends that prefix's wineserver and the
display and removes the prefix. Exits with COMMAND's status. For example:
  scripts/with-wine.sh ctest --preset win32

  -h, --help   show this text (only as the first argument; later ones go to COMMAND)
EOF
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") usage >&2; exit 1 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/videotorvane-wine.XXXXXX")
xvfb_pid=""
cleanup() {
    local rc=$?
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        timeout 20 wineserver -k >/dev/null 2>&1 || true
        timeout 20 wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb first: a wineserver started without a display would keep none.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "with-wine: Xvfb failed to start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "with-wine: Xvfb gave no display in 10 s" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# A persistent server keeps each test's start short; it lives until wineserver -k.
wineserver -p
# No Mono or Gecko: their installers would ask on the display.
if ! WINEDLLOVERRIDES="mscoree,mshtml=" timeout 180 wineboot -i >/dev/null 2>&1; then
    echo "with-wine: wineboot failed or timed out" >&2
    exit 1
fi
# Wine's own fonts (MS Sans Serif, Marlett for the caption buttons) are installed beside
# Wine but not searched there; link them into the prefix so dialogs draw as on Windows.
if [ -d /usr/share/wine/fonts ]; then
    ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
fi
# Xvfb has no window manager: unmanaged windows close at once instead of after a wait.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true

"$@"
