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

# Inside the Wine run: start the viewer, wait (bounded) for the dialog's rectangle, grab
# that part of the screen until it holds the drawn dialog, then let the viewer close the
# dialog. Now and then the viewer's window never reaches the X display (its grabs stay
# black); that run is given up and the viewer started again, up to three times, and
# then in a new prefix (exit status 3 asks for one).
if [ "${1:-}" = "--capture" ]; then
    viewer=$2 output=$3
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # No window manager runs on this display: have Wine draw the caption and frame itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1

    grab() {
        ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 \
            -video_size "$size" -grab_x "$left" -grab_y "$top" -i "$DISPLAY" -frames:v 1 \
            -pix_fmt rgb24 -f rawvideo "file:$1"
    }
    # One viewer run; 0 when $work/now.rgb holds the dialog, 2 when it never showed.
    attempt() {
        local rect="" drawn=0
        wine "$viewer" >"$work/viewer.out" 2>/dev/null &
        viewer_pid=$!
        for _ in $(seq 200); do
            rect=$(tr -d '\r' <"$work/viewer.out" | grep -m1 '^dialog-rect ' || true)
            [ -n "$rect" ] && break
            kill -0 "$viewer_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -z "$rect" ]; then
            kill "$viewer_pid" 2>/dev/null || true
            echo "screenshot: the dialog did not appear within 20 s" >&2
            return 1
        fi
        read -r _ left top right bottom <<<"$rect"
        size="$((right - left))x$((bottom - top))"
        # Grabs until two in a row agree and are not all black, while the viewer keeps
        # the dialog open (4 s).
        : >"$work/last.rgb"
        local deadline=$((SECONDS + 3))
        while [ "$SECONDS" -le "$deadline" ]; do
            sleep 0.2
            grab "$work/now.rgb"
            if [ -n "$(tr -d '\0' <"$work/now.rgb" | head -c 1)" ] &&
                cmp -s "$work/now.rgb" "$work/last.rgb"; then
                drawn=1
                break
            fi
            mv -f "$work/now.rgb" "$work/last.rgb"
        done
        if ! timeout 30 tail --pid="$viewer_pid" -f /dev/null; then
            kill "$viewer_pid" 2>/dev/null || true
            echo "screenshot: the viewer did not exit" >&2
            return 1
        fi
        wait "$viewer_pid" || { echo "screenshot: the viewer reported a failure" >&2; return 1; }
        [ "$drawn" -eq 1 ] || return 2
        echo "screenshot: dialog at $left,$top to $right,$bottom" >&2
    }

    for run in 1 2 3; do
        status=0
        attempt || status=$?
        case $status in
        0)
            ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 \
                -video_size "$size" -i "file:$work/now.rgb" -frames:v 1 -update 1 -c:v png \
                -f image2 "file:$output"
            exit 0
            ;;
        2) echo "screenshot: run $run: the dialog never showed on the display" >&2 ;;
        *) exit 1 ;;
        esac
    done
    echo "screenshot: the dialog never showed on the display in three runs" >&2
    exit 3
fi

output=$(realpath -m "${1:-$root/docs/setup-dialog.png}")
build=$root/build/win32
cd "$root"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target show_setup_dialog
mkdir -p "$(dirname "$output")"
for prefix in 1 2 3; do
    status=0
    "$root/scripts/with-wine.sh" "$root/scripts/screenshot-dialog.sh" --capture \
        "$build/tests/settings/show_setup_dialog.exe" "$output" || status=$?
    [ "$status" -eq 3 ] || break
    echo "screenshot: trying again in a new Wine prefix" >&2
done
[ "$status" -eq 0 ] || { echo "screenshot: no picture written" >&2; exit 1; }
echo "screenshot: $output"
