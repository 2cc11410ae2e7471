#!/usr/bin/env bash
# Shotcut, the real program, headless, on an installed tree (the folder holding usr/): it
# must list the tree's filter only together with the tree's plug-in, add it with the
# plug-in's defaults from its panel, and the project it saves must render with melt to
# exactly what ffmpeg's frei0r filter gives at the same settings.
#
#   shotcut_test.sh --tree ROOT --inject-streaks PROGRAM [--plugin-missing]
#
# By default: Shotcut opens a project of one streaky clip; its log must say it added the
# filter, the filter is found by searching its list for "line noise" and added to the clip,
# which loads the filter's panel (ui.qml); the panel sets the defaults, the repair mode with
# thresholds 24, 24, 32, shows a tooltip on each row's label, and Shotcut saves the project;
# a panel that does not load sets none. Then the panel's mode list is set to the open band, which turns the thresholds on,
# the red one is typed as 40 (a field that is off takes nothing), and Shotcut saves again.
# melt renders each saved project. With --plugin-missing, MLT has the system's frei0r
# plug-ins but not the tree's: Shotcut reads the tree's filter folder and must leave the
# filter out, so that it offers nothing it cannot render.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/private_session.sh
source "$here/../../support/private_session.sh"
# shellcheck source=../../support/streaky_clip.sh
source "$here/../../support/streaky_clip.sh"
# shellcheck source=../../support/screen_picture.sh
source "$here/../../support/screen_picture.sh"
# shellcheck source=../editor_check.sh
source "$here/../editor_check.sh"
# shellcheck source=shotcut_session.sh
source "$here/shotcut_session.sh"

editor_check_arguments "$@"
editor_check_needs shotcut melt ffmpeg Xvfb dbus-daemon xdotool python3
folder=$tree/usr/share/shotcut/qml/filters/torvane
plugin_dir=$tree/usr/lib/frei0r-1

work=$(mktemp -d)
session_start "$work/session"
trap 'session_end; rm -rf -- "$work"' EXIT

what_the_tree_holds() {
    editor_check_tree_holds "$folder/meta.qml" "$folder/ui.qml" "$plugin_dir/torvane.so"
}
show_log() {
    echo "shotcut_test: the end of Shotcut's log:" >&2
    tail -n 15 "$shotcut_log" >&2
}

frei0r_plugins_but_ours "$work/frei0r-1"

if [ $plugin_missing = 1 ]; then
    shotcut_start "$tree" "$work/frei0r-1" "$work"
    shotcut_wait_for_window 60 Shotcut || { show_log; die "Shotcut showed no window"; }
    shotcut_wait_for_log 30 '<MainWindow::MainWindow> end' || { show_log; die "Shotcut did not start"; }
    shotcut_end
    grep -qF 'reading filter metadata "torvane"' "$shotcut_log" ||
        die "Shotcut did not read the tree's filter folder; the tree:"$'\n'"$(what_the_tree_holds)"
    if grep -qF 'added filter "Tape Line Noise"' "$shotcut_log"; then
        die "Shotcut listed the filter although MLT lacks its plug-in"
    fi
    echo "shotcut_test: without the plug-in Shotcut reads the filter folder and leaves the filter out"
    exit 0
fi

frames=12
streaky_clip "$work/clip.mkv" 320x240 $frames "$inject"
project=$work/one_clip.mlt
sed -e "s|@CLIP@|$work/clip.mkv|" "$here/one_clip.mlt.in" >"$project"

shotcut_start "$tree" "$plugin_dir:$work/frei0r-1" "$work" "$project"
shotcut_wait_for_window 60 "one_clip.mlt - Shotcut" || { show_log; die "Shotcut did not open the project"; }
grep -qF 'added filter "Tape Line Noise"' "$shotcut_log" ||
    die "Shotcut did not add the filter to its list; the tree:"$'\n'"$(what_the_tree_holds)"
shotcut_add_filter_to_the_clip "line noise" || { show_log; die "adding the filter in Shotcut failed"; }
# A new filter's panel stores its defaults as a preset of the filter's own.
session_wait_until 15 test -f "$shotcut_presets/torvane/(defaults)" ||
    die "Shotcut did not load the filter's panel (it stored no defaults)"
# Each row of the panel says what it is for when the pointer rests on its label.
for label in Preset Mode Red Green Blue; do
    shotcut_panel_tip_shows $label "$work" || die "the panel shows no tooltip on its label $label"
done
shotcut_save || { show_log; die "Shotcut did not save the project"; }
cp "$project" "$work/with_defaults.mlt"
# The open band uses the thresholds: the panel turns them on, so the red one takes a level.
shotcut_choose_mode 1 || die "choosing the open band in the panel failed"
shotcut_type_red_threshold 40 || die "typing the red threshold failed"
shotcut_save || { show_log; die "Shotcut did not save the project in the open band"; }
shotcut_end
# QML's messages name the file: the folder as Shotcut's copy reads it.
if grep -F "qml/filters/torvane/" "$shotcut_log" >&2; then
    die "Shotcut's log has the messages above about the filter's folder"
fi

# PROJECT holds one filter of ours, saved as "SERVICE ID MODE RED GREEN BLUE" in levels, and
# renders as ffmpeg's frei0r filter at its settings.
saved_filter_is() {
    local project=$1 expected=$2 saved service id mode red green blue levels
    saved=$(python3 "$here/saved_filter.py" "$project")
    [ -n "$saved" ] || die "the saved project holds no filter of ours"
    [ "$(wc -l <<<"$saved")" -eq 1 ] || die "one clip, but filters: $saved"
    read -r service id mode red green blue <<<"$saved"
    levels="$(threshold_level "$red") $(threshold_level "$green") $(threshold_level "$blue")"
    [ "$service $id $mode $levels" = "$expected" ] ||
        die "the filter Shotcut saved is '$saved' ($mode $levels), not '$expected'"
    project_renders_as_frei0r "$project" "$work/clip.mkv" "$red|$green|$blue|$mode" "$work" ||
        die "the project saved as '$expected' does not render as ffmpeg's frei0r filter does"
}
saved_filter_is "$work/with_defaults.mlt" "frei0r.torvane torvane repair 24 24 32"
saved_filter_is "$project" "frei0r.torvane torvane open 40 24 32"
echo "shotcut_test: Shotcut added the filter from its panel with the defaults, and took the" \
    "open band with a red threshold of 40 from it; the $frames frames each saved project" \
    "renders are ffmpeg's and not the input"
