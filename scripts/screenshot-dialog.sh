#!/usr/bin/env bash
# Builds the dialog viewer if needed, opens the setup dialog under Wine on its own Xvfb
# display and saves a screenshot of the dialog as docs/setup-dialog.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF'
usage: screenshot-dialog.sh [OUT.png]

Builds the dialog viewer show_setup_dialog.exe (CMake preset win32), opens the setup
dialog under Wine in a throwaway prefix on its own Xvfb display, and saves a picture of
the dialog as OUT.png (default docs/setup-dialog.png).

  -h, --help   show this text
EOF
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
-*) [ "$1" = --capture ] || { echo "screenshot: unknown option $1 (try --help)" >&2; exit 1; } ;;
esac

# Inside the Wine run: start the viewer, wait (bounded) for the dialog's rectangle,
# grab the screen and crop it to the dialog, then let the viewer close the dialog.
if [ "${1:-}" = "--capture" ]; then
    viewer=$2 output=$3
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # No window manager runs on this display: have Wine draw the caption and frame itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wine "$viewer" >"$work/viewer.out" 2>/dev/null &
    viewer_pid=$!
    rect=""
    for _ in $(seq 200); do
        rect=$(tr -d '\r' <"$work/viewer.out" | grep -m1 '^dialog-rect ' || true)
        [ -n "$rect" ] && break
        kill -0 "$viewer_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$rect" ]; then
        kill "$viewer_pid" 2>/dev/null || true
        echo "screenshot: the dialog did not appear within 20 s" >&2
        exit 1
    fi
    read -r _ left top right bottom <<<"$rect"
    sleep 1.5 # let the X server map and draw the window
    echo "screenshot: dialog at $left,$top to $right,$bottom" >&2
    ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 \
        -video_size "$((right - left))x$((bottom - top))" -grab_x "$left" -grab_y "$top" \
        -i "$DISPLAY" -frames:v 1 -update 1 -c:v png -f image2 "file:$output"
    if ! timeout 30 tail --pid="$viewer_pid" -f /dev/null; then
        kill "$viewer_pid" 2>/dev/null || true
        echo "screenshot: the viewer did not exit" >&2
        exit 1
    fi
    wait "$viewer_pid" || { echo "screenshot: the viewer reported a failure" >&2; exit 1; }
    exit 0
fi

output=$(realpath -m "${1:-$root/docs/setup-dialog.png}")
build=$root/build/win32
cd "$root"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target show_setup_dialog
mkdir -p "$(dirname "$output")"
"$root/scripts/with-wine.sh" "$root/scripts/screenshot-dialog.sh" --capture \
    "$build/tests/settings/show_setup_dialog.exe" "$output"
echo "screenshot: $output"
