#!/usr/bin/env bash
# Run by hand, never in CI: builds the plain native build, starts OBS Studio on its own
# Xvfb display with a fresh configuration (own HOME: no first-run wizard, no update check),
# with the filter module where a user without root puts it, on a scene of one media source
# that loops a streaky clip with the filter on it. Checks that OBS's log lists the module,
# opens the source's filters, and saves a picture of the dialog as docs/obs-filter.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF_USAGE'
usage: screenshot-obs.sh [OUT.png]

Builds the plain native build (CMake preset native), starts OBS Studio in a private
session (own HOME, Xvfb display, session bus) with a fresh configuration and the built
filter module in ~/.config/obs-studio/plugins/torvane/, on a scene whose media source loops
a streaky clip through the filter. Fails unless OBS's log lists the module; prints the
log's line for it, then opens the source's filters and saves a picture of the dialog as
OUT.png (default docs/obs-filter.png). Fails when the picture is black or blank.

  -h, --help   show this text
EOF_USAGE
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
-*) echo "screenshot-obs: unknown option $1 (try --help)" >&2; exit 1 ;;
esac
output=$(realpath -m "${1:-$root/docs/obs-filter.png}")

die() {
    echo "screenshot-obs: $*" >&2
    exit 1
}
command -v obs >/dev/null || die "OBS Studio is not installed (scripts/setup.sh installs it)"

source "$root/tests/support/screen_picture.sh"

work=$(mktemp -d)
picture_session_start "$root" "$work" || die "building, installing or the session failed"
build=$root/build/native

# The module where a user without root puts it.
config=$HOME/.config/obs-studio
plugin=$config/plugins/torvane
mkdir -p "$plugin/bin/64bit" "$plugin/data" "$config/basic/scenes" "$config/basic/profiles/Untitled"
cp "$build/obs-plugins/torvane.so" "$plugin/bin/64bit/"
cp -r "$build/obs-plugins/data/torvane/." "$plugin/data/"

# A fresh configuration that has had its first run: no wizard, no updates, no news.
cat >"$config/global.ini" <<EOF_GLOBAL
[General]
FirstRun=true
LastVersion=2147483647
EnableAutoUpdates=false
InfoIncrement=-1
ConfirmOnExit=false

[Basic]
Profile=Untitled
ProfileDir=Untitled
SceneCollection=Untitled
SceneCollectionFile=Untitled

[BasicWindow]
geometry=
EOF_GLOBAL
cat >"$config/basic/profiles/Untitled/basic.ini" <<EOF_PROFILE
[General]
Name=Untitled

[Video]
BaseCX=640
BaseCY=480
OutputCX=640
OutputCY=480
FPSType=1
FPSInt=30
EOF_PROFILE
# The filters dialog opens from a script once the window is up.
cat >"$work/open-filters.lua" <<'EOF_LUA'
obs = obslua
function open_filters()
    obs.remove_current_callback()
    local source = obs.obs_get_source_by_name("Capture card")
    if source ~= nil then
        obs.obs_frontend_open_source_filters(source)
        obs.obs_source_release(source)
    end
end
function script_load(settings)
    obs.timer_add(open_filters, 3000)
end
EOF_LUA
cat >"$config/basic/scenes/Untitled.json" <<EOF_SCENES
{
  "name": "Untitled",
  "current_scene": "Scene",
  "current_program_scene": "Scene",
  "scene_order": [{"name": "Scene"}],
  "modules": {"scripts-tool": [{"path": "$work/open-filters.lua", "settings": {}}]},
  "sources": [
    {"id": "scene", "versioned_id": "scene", "name": "Scene",
     "settings": {"id_counter": 1, "items": [
       {"name": "Capture card", "id": 1, "visible": true, "align": 5,
        "pos": {"x": 0, "y": 0}, "scale": {"x": 2.0, "y": 2.0}, "bounds_type": 0}]}},
    {"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Capture card",
     "settings": {"local_file": "$work/clip.mkv", "looping": true, "is_local_file": true},
     "filters": [{"id": "torvane_filter", "versioned_id": "torvane_filter",
                  "name": "Line noise removal", "settings": {}}]}
  ]
}
EOF_SCENES

obs --multi --disable-missing-files-check >"$work/obs.out" 2>&1 &
obs_pid=$!
session_track $obs_pid
has_log_line() { grep -hs -m 1 "$1" "$config"/logs/*.txt; }
session_wait_until 60 has_log_line 'Loaded Modules:' >/dev/null || die "OBS wrote no module list"
# The list is one module a line, indented, after "Loaded Modules:".
line=$(awk '/Loaded Modules:/ { inlist = 1; next } inlist && /^[^ ]*: +torvane/ { print; exit }' \
    "$config"/logs/*.txt)
[ -n "$line" ] || die "OBS's log does not list the module:"$'\n'"$(cat "$config"/logs/*.txt)"
echo "screenshot-obs: OBS's log: $line"

title="Filters for 'Capture card'"
session_wait_until 60 eval "xdotool search --onlyvisible --name \"$title\" >/dev/null" ||
    die "the filters dialog did not open"
window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1200 800
xdotool mousemove 1590 990 # the pointer out of the picture
# The clip plays on, so the screen never settles: one grab once the dialog has drawn.
sleep 3
ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1200x800 \
    -grab_x 0 -grab_y 0 -i "$DISPLAY" -frames:v 1 "$work/filters.png" ||
    die "no picture of the screen"
session_kill $obs_pid
picture_save "$work/filters.png" "$output" || die "no picture written"
echo "screenshot-obs: $output"
