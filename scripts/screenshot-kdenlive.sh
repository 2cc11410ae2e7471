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

source "$root/tests/support/screen_picture.sh"
source "$root/tests/editors/kdenlive/kdenlive_session.sh"

work=$(mktemp -d)
picture_session_start "$root" "$work" || die "building, installing or the session failed"
kdenlive_write_project "$work/streaky.kdenlive" "$work/clip.mkv"
kdenlive_start "$work/tree" "$work/tree/usr/lib/frei0r-1" "$work/streaky.kdenlive" "$work/kdenlive.log"
kdenlive_wait_for_project 60 || die "Kdenlive did not open the project"
kdenlive_add_effect_to_every_clip frei0r.torvane || die "Kdenlive's D-Bus calls failed"

# No window manager: size the main window ourselves, then grab it once it has settled.
window=$(xdotool search --onlyvisible --pid "$kdenlive_pid" --name ' — Kdenlive$' | head -n 1)
[ -n "$window" ] || die "Kdenlive's main window is not shown"
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1280 800
screen_grab_settled 1280x800+0+0 "$work/window.png" "$work" || die "no settled picture"
kdenlive_end
picture_save "$work/window.png" "$output" || die "no picture written"
echo "screenshot-kdenlive: $output"
