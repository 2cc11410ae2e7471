#!/usr/bin/env bash
# Kdenlive, the real program, headless, on an installed tree (the folder holding usr/):
# it must offer the effect from the tree's description only together with the tree's
# plug-in, with the defaults the plug-in has, and the project it saves must render with melt
# to exactly what ffmpeg's frei0r filter gives at the same settings.
#
#   kdenlive_test.sh --tree ROOT --inject-streaks PROGRAM [--plugin-missing | --old-project]
#
# By default: Kdenlive opens a project of one streaky clip, must list the MLT service's effect
# (torvane) by a name its search finds for "dropout", and not the frei0r one; it adds the
# effect to the clip and saves; the saved effect must be ours in the repair mode with
# thresholds 24, 24, 32; melt renders the project as melt's own torvane filter renders the clip.
# With --old-project, a project that used the frei0r effect opens without a dialog of clip
# problems, is saved, and melt renders it as ffmpeg's frei0r filter.
# With --plugin-missing, MLT has the system's frei0r plug-ins but not the tree's: Kdenlive
# must skip the tree's description (so that it offers nothing it cannot render) and show its
# dialog of clip problems ("Missing effect") for a project that names the effect. (Adding an
# effect Kdenlive does not know over D-Bus makes 22.12 abort, so that is not tried.)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../support/private_session.sh
source "$here/../../support/private_session.sh"
# shellcheck source=../../support/streaky_clip.sh
source "$here/../../support/streaky_clip.sh"
# shellcheck source=../editor_check.sh
source "$here/../editor_check.sh"
# shellcheck source=kdenlive_session.sh
source "$here/kdenlive_session.sh"

old_project=0
arguments=()
for argument in "$@"; do
    [ "$argument" = --old-project ] && old_project=1 || arguments+=("$argument")
done
editor_check_arguments "${arguments[@]}"
editor_check_needs kdenlive melt ffmpeg Xvfb dbus-daemon dbus-send xdotool python3
description=$tree/usr/share/kdenlive/effects/frei0r_torvane.xml
mlt_description=$tree/usr/share/kdenlive/effects/torvane.xml
plugin_dir=$tree/usr/lib/frei0r-1

work=$(mktemp -d)
session_start "$work/session"
trap 'session_end; rm -rf -- "$work"' EXIT

frames=12
streaky_clip "$work/clip.mkv" 320x240 $frames "$inject"

what_the_tree_holds() {
    editor_check_tree_holds "$description" "$mlt_description" "$plugin_dir/torvane.so" \
        "$tree/usr/lib/$(uname -m)-linux-gnu/mlt-7/libmlttorvane.so"
}
mlt_with_tree_module "$work/mlt"

if [ $plugin_missing = 1 ]; then
    # Kdenlive warns at start-up when MLT has no frei0r plug-in at all: give it the system's.
    frei0r_plugins_but_ours "$work/frei0r-1"

    # A project that names the effect: Kdenlive's dialog of clip problems says it is missing.
    kdenlive_write_project "$work/named.kdenlive" "$work/clip.mkv" \
        '<filter id="filter0"><property name="mlt_service">frei0r.torvane</property><property name="kdenlive_id">frei0r.torvane</property><property name="mode">repair</property></filter>'
    kdenlive_start "$tree" "$work/frei0r-1" "$work/named.kdenlive" "$work/named.log"
    session_wait_until 60 kdenlive_shows_window "Clip Problems" ||
        die "Kdenlive showed no dialog of clip problems for the project naming the effect"
    kdenlive_end
    # Kdenlive says so when it skips a description whose service MLT lacks; without the
    # tree's description it would not know the name.
    grep -q 'plugin not available: "frei0r.torvane"' "$work/named.log" ||
        die "Kdenlive did not read the tree's description and skip it for the missing plug-in"
    echo "kdenlive_test: without the plug-in Kdenlive skips the description and reports the" \
        "effect of a project missing"
    exit 0
fi

if [ $old_project = 1 ]; then
    project=$work/old.kdenlive
    kdenlive_write_project "$project" "$work/clip.mkv" \
        '<filter id="filter0"><property name="mlt_service">frei0r.torvane</property><property name="kdenlive_id">frei0r.torvane</property><property name="mode">repair</property><property name="red">0.0941177</property><property name="green">0.0941177</property><property name="blue">0.1254902</property></filter>'
    kdenlive_start "$tree" "$plugin_dir" "$project" "$work/kdenlive.log"
    kdenlive_wait_for_project 60 || {
        tail -n 20 "$work/kdenlive.log" >&2
        die "Kdenlive did not open the old project; the tree:"$'\n'"$(what_the_tree_holds)"
    }
    sleep 2
    ! kdenlive_shows_window "Clip Problems" ||
        die "Kdenlive reports the old project's frei0r effect as a clip problem"
    kdenlive_save || die "Kdenlive did not save the old project"
    kdenlive_end
    saved=$(python3 "$here/saved_effects.py" "$project")
    read -r id mode red green blue <<<"$saved"
    [ "$id $mode" = "frei0r.torvane repair" ] ||
        die "Kdenlive saved the old project's effect as '$saved'"
    project_renders_as_frei0r "$project" "$work/clip.mkv" "$red|$green|$blue|$mode" "$work" \
        out=$((frames - 1)) || die "the saved old project does not render as ffmpeg's frei0r filter"
    echo "kdenlive_test: the old project with the frei0r effect opens, saves and renders as" \
        "ffmpeg's frei0r filter"
    exit 0
fi

project=$work/one_clip.kdenlive
kdenlive_write_project "$project" "$work/clip.mkv"
kdenlive_start "$tree" "$plugin_dir" "$project" "$work/kdenlive.log"
kdenlive_wait_for_project 60 || {
    tail -n 20 "$work/kdenlive.log" >&2
    die "Kdenlive did not open the project; the tree:"$'\n'"$(what_the_tree_holds)"
}
# Kdenlive's effect search matches the names it lists: ours must be found by "dropout", and
# the frei0r one, kept for old projects, must not be listed beside it.
# Kdenlive would also list the service under its metadata's title without the description:
# the name must be the description's.
listed_as=$(kdenlive_effect_name torvane)
[ "$listed_as" = "Tape line noise and dropouts (Video Torvane)" ] ||
    die "Kdenlive lists the effect as '$listed_as', not by its description's name (which" \
        "searching for \"dropout\" finds)"
frei0r_listed_as=$(kdenlive_effect_name frei0r.torvane)
[ -z "$frei0r_listed_as" ] || die "Kdenlive also lists the frei0r effect, as '$frei0r_listed_as'"
kdenlive_add_effect_to_every_clip torvane || die "Kdenlive's D-Bus calls failed"
kdenlive_save || die "Kdenlive did not save the project"
kdenlive_end
saved=$(python3 "$here/saved_effects.py" "$project")

[ -n "$saved" ] || die "Kdenlive did not add the effect; the tree:"$'\n'"$(what_the_tree_holds)"
[ "$(wc -l <<<"$saved")" -eq 1 ] || die "one clip, but effects: $saved"
[ "$saved" = "torvane repair 24 24 32" ] ||
    die "the effect Kdenlive added is '$saved', not our defaults: the repair mode, thresholds" \
        "24 24 32"

# Kdenlive's black track runs for 20 minutes: render the clip's frames only. Rendered from
# Kdenlive's project the filter reaches no frames around the clip's (its repair is spatial,
# as with temporal=off), so that is what it is compared with.
project_renders_as_melt_filter "$project" "$work/clip.mkv" "torvane temporal=off" "$work" \
    out=$((frames - 1)) || die "the saved project does not render as melt's torvane filter does"
echo "kdenlive_test: Kdenlive added the MLT effect with its defaults; the $frames frames the" \
    "saved project renders are melt's torvane filter's and not the input"
