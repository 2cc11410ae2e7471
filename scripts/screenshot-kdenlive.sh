#!/usr/bin/env bash
# Builds and installs into a folder of its own (CMake preset native), opens Kdenlive on a
# project of one streaky clip on its own Xvfb display, adds the effect to the clip, and saves
# a picture of Kdenlive's window with the effect's panel in the effect stack as
# docs/kdenlive-effect.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF_USAGE'
usage: screenshot-kdenlive.sh [OUT.png]

Builds the plain native build (CMake preset native), installs it into a temporary folder
with prefix /usr, starts Kdenlive in a private session (own HOME, Xvfb display, session bus)
on a project of one streaky clip, adds the effect to the clip over D-Bus, and saves a picture
of the window showing the effect's panel as OUT.png (default docs/kdenlive-effect.png).
Fails when the picture is black or blank.

  -h, --help   show this text
EOF_USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
-*) echo "screenshot-kdenlive: unknown option $1 (try --help)" >&2; exit 1 ;;
esac
output=$(realpath -m "${1:-$root/docs/kdenlive-effect.png}")

die() {
    echo "screenshot-kdenlive: $*" >&2
    exit 1
}

source "$root/tests/support/private_session.sh"
source "$root/tests/support/streaky_clip.sh"
source "$root/tests/editors/kdenlive/kdenlive_session.sh"

cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null
work=$(mktemp -d)
session_start "$work/session"
trap 'session_end; rm -rf -- "$work"' EXIT
DESTDIR="$work/tree" cmake --install build/native --prefix /usr >/dev/null

streaky_clip "$work/clip.mkv" 320x240 12 build/native/devtools/streaks/inject_streaks
kdenlive_write_project "$work/streaky.kdenlive" "$work/clip.mkv"
kdenlive_start "$work/tree" "$work/tree/usr/lib/frei0r-1" "$work/streaky.kdenlive" "$work/kdenlive.log"
kdenlive_wait_for_project 60 || die "Kdenlive did not open the project"
kdenlive_add_effect_to_every_clip frei0r.torvane || die "Kdenlive's D-Bus calls failed"

# No window manager: size the main window ourselves, then grab it once two grabs in a row
# agree (drawn and settled), for at most 10 s.
window=$(xdotool search --onlyvisible --pid "$kdenlive_pid" --name ' — Kdenlive$' | head -n 1)
[ -n "$window" ] || die "Kdenlive's main window is not shown"
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1280 800
grab() {
    ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 \
        -video_size 1280x800 -i "$DISPLAY" -frames:v 1 "$1"
}
settled=0
for _ in $(seq 20); do
    sleep 0.5
    grab "$work/now.png"
    if [ -f "$work/last.png" ] && cmp -s "$work/now.png" "$work/last.png"; then
        settled=1
        break
    fi
    mv -f "$work/now.png" "$work/last.png"
done
[ $settled = 1 ] || die "Kdenlive's window did not settle within 10 s"
kdenlive_end

# Neither black nor blank: the brightest and darkest samples lie far apart, the mean is not dark.
read -r low high mean < <(ffmpeg -nostdin -hide_banner -loglevel error -i "$work/now.png" \
    -vf signalstats,metadata=print:file=- -f null - |
    awk -F= '/YMIN/ { l = $2 } /YMAX/ { h = $2 } /YAVG/ { m = $2 } END { print l, h, m }')
awk -v l="$low" -v h="$high" -v m="$mean" 'BEGIN { exit !(h - l > 100 && m > 20) }' ||
    die "the picture is black or blank (luma $low to $high, mean $mean)"
mkdir -p "$(dirname "$output")"
cp "$work/now.png" "$output"
echo "screenshot-kdenlive: $output"
