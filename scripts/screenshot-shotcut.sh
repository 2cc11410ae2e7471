#!/usr/bin/env bash
# Builds and installs into a folder of its own (CMake preset native), opens Shotcut on a
# project of one streaky clip on its own Xvfb display, adds the filter to the clip from its
# Filters panel, and saves a picture of the panel beside the player as
# docs/shotcut-filter.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF_USAGE'
usage: screenshot-shotcut.sh [OUT.png]

Builds the plain native build (CMake preset native), installs it into a temporary folder
with prefix /usr, starts a copy of Shotcut that reads that folder's filter in a private
session (own HOME, Xvfb display, session bus) on a project of one streaky clip, adds the
filter to the clip from the Filters panel, and saves a picture of the filter's panel and the
player as OUT.png (default docs/shotcut-filter.png). Fails when the picture is black or
blank.

  -h, --help   show this text
EOF_USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
-*) echo "screenshot-shotcut: unknown option $1 (try --help)" >&2; exit 1 ;;
esac
output=$(realpath -m "${1:-$root/docs/shotcut-filter.png}")

die() {
    echo "screenshot-shotcut: $*" >&2
    exit 1
}

source "$root/tests/support/screen_picture.sh"
source "$root/tests/editors/shotcut/shotcut_session.sh"

work=$(mktemp -d)
picture_session_start "$root" "$work" || die "building, installing or the session failed"
sed -e "s|@CLIP@|$work/clip.mkv|" "$root/tests/editors/shotcut/one_clip.mlt.in" >"$work/streaky.mlt"
shotcut_start "$work/tree" "$work/tree/usr/lib/frei0r-1:/usr/lib/frei0r-1" "$work" "$work/streaky.mlt"
shotcut_wait_for_window 60 "streaky.mlt - Shotcut" || die "Shotcut did not open the project"
shotcut_add_filter_to_the_clip "line noise" || die "adding the filter in Shotcut failed"
xdotool mousemove 1500 950 # the pointer out of the picture
# The Filters panel with the filter's controls, and the player beside it.
screen_grab_settled 940x400+0+0 "$work/panel.png" "$work" || die "no settled picture"
shotcut_end
picture_save "$work/panel.png" "$output" || die "no picture written"
echo "screenshot-shotcut: $output"
