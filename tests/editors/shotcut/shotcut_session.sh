# shellcheck shell=bash
# Shotcut on an installed tree, inside a private session (tests/support/private_session.sh,
# started first), driven by mouse and keys with xdotool: it has no scripting interface.
# Shared by the test and the screenshot script.
#
#   shotcut_start ROOT FREI0R_DIRS WORK [PROJECT]   # a copy of Shotcut that reads ROOT's filter
#   shotcut_wait_for_window SECONDS TITLE           # until a shown window's title has TITLE
#   shotcut_wait_for_log SECONDS TEXT               # until Shotcut's log has TEXT
#   shotcut_add_filter_to_the_clip SEARCH           # the one clip's filter found by SEARCH
#   shotcut_choose_mode ENTRY                       # in our panel: 0 Repair, 1 Open band, ...
#   shotcut_type_red_threshold LEVEL                # in our panel, with a band mode chosen
#   shotcut_panel_tip_shows LABEL WORK              # in our panel, in the repair mode: the
#                                                   # label's tooltip shows when pointed at
#   shotcut_save                                    # the project, into its own file
#   shotcut_end                                     # SIGKILL by process id
#
# Shotcut 22.12 reads filter folders only from <its binary's folder>/../share/shotcut/qml/
# filters, so it runs as a copy in WORK/app/bin, and WORK/app/share/shotcut is the system's
# by symbolic links, plus ROOT's filter folder. MLT loads frei0r plug-ins from FREI0R_DIRS
# (a list with colons) only. Its log (everything it writes to standard error) is
# $shotcut_log. The places clicked are those of Shotcut's first-run layout on the session's
# 1600x1000 screen. shotcut_panel_tip_shows needs tests/support/screen_picture.sh.

shotcut_pid=""
shotcut_log=""
shotcut_presets="" # where Shotcut keeps the presets of each filter

shotcut_start() {
    local root=$1 frei0r_dirs=$2 work=$3 project=${4:-}
    local app=$work/app share=$work/app/share/shotcut entry
    mkdir -p "$app/bin" "$share/qml/filters"
    cp /usr/bin/shotcut "$app/bin/"
    for entry in /usr/share/shotcut/* /usr/share/shotcut/qml/* /usr/share/shotcut/qml/filters/*; do
        case ${entry#/usr/share/shotcut/} in
        qml | qml/filters | qml/filters/torvane) ;;
        *) ln -s "$entry" "$share/${entry#/usr/share/shotcut/}" ;;
        esac
    done
    if [ -d "$root/usr/share/shotcut/qml/filters/torvane" ]; then
        ln -s "$root/usr/share/shotcut/qml/filters/torvane" "$share/qml/filters/torvane"
    fi
    export FREI0R_PATH=$frei0r_dirs
    # No sound card: SDL's dummy driver. Shotcut's words in English.
    export SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 LANGUAGE=C
    shotcut_log=$work/shotcut.log
    shotcut_presets=$XDG_DATA_HOME/Meltytech/Shotcut/presets
    "$app/bin/shotcut" --noupgrade ${project:+"$project"} >"$shotcut_log" 2>&1 &
    shotcut_pid=$!
    session_track "$shotcut_pid"
}

_shotcut_shows_window() {
    xdotool search --onlyvisible --pid "$shotcut_pid" --name . getwindowname %@ 2>/dev/null |
        grep -qF "$1"
}

shotcut_wait_for_window() {
    session_wait_until "$1" _shotcut_shows_window "$2"
}

shotcut_wait_for_log() {
    session_wait_until "$1" grep -qF "$2" "$shotcut_log"
}

_shotcut_click() {
    xdotool mousemove --sync "$1" "$2" click 1
}

# The timeline can still be laying itself out when the window shows the project, and then
# the click misses the clip: it is tried again, up to 4 times.
_shotcut_select_the_clip() {
    _shotcut_click 700 520 && xdotool key 0 && sleep 0.5 || return 1 # the timeline to fit
    _shotcut_click 160 547 || return 1                                 # the clip
    shotcut_wait_for_log 3 'Changing selection to (QPoint(0,0))'
}

# Selects the timeline's one clip, opens the Filters panel, searches its list of filters for
# SEARCH and adds the first filter found; Shotcut then loads that filter's panel.
shotcut_add_filter_to_the_clip() {
    local tries
    for tries in 1 2 3 4; do
        _shotcut_select_the_clip && break
        [ "$tries" -lt 4 ] || return 1
    done
    _shotcut_click 104 397 && sleep 0.5 || return 1 # the Filters tab
    _shotcut_click 21 367 && sleep 1 || return 1    # its button to add a filter
    xdotool type --delay 20 "$1" && sleep 1 || return 1
    _shotcut_click 108 206 # the first filter found
}

# Our panel's mode list opens below it, an entry every 29 pixels.
shotcut_choose_mode() {
    _shotcut_click 400 179 && sleep 0.5 || return 1
    _shotcut_click 355 $((182 + 29 * $1)) && sleep 0.5
}

# Types LEVEL into the red threshold's field. With a band mode chosen the note above the
# thresholds takes three lines, which puts the field at this height.
shotcut_type_red_threshold() {
    xdotool mousemove --sync 490 262 click --repeat 2 1 && sleep 0.3 || return 1
    xdotool key ctrl+a && xdotool type --delay 20 "$1" && xdotool key Return && sleep 0.5
}

# Where our panel's labels lie in the repair mode (its note above the thresholds takes two
# lines), and the part of the screen the panel's tooltips cover.
declare -A _shotcut_panel_labels=([Preset]="288 150" [Mode]="291 179" [Red]="296 245"
    [Green]="289 271" [Blue]="294 297")
_shotcut_panel_area=350x230+260+130

# A label shows no change of its own under the pointer, so what the screen shows once the
# pointer has rested there for its tooltip's delay (1 s) differs from the panel without it
# only by a tooltip.
shotcut_panel_tip_shows() {
    local label=$1 work=$2 x y
    read -r x y <<<"${_shotcut_panel_labels[$label]}"
    xdotool mousemove --sync 1500 950 || return 1
    screen_grab_settled "$_shotcut_panel_area" "$work/without-tip.png" "$work" || return 1
    xdotool mousemove --sync "$x" "$y" && sleep 1.6 || return 1
    screen_grab_settled "$_shotcut_panel_area" "$work/with-tip.png" "$work" || return 1
    ! cmp -s "$work/without-tip.png" "$work/with-tip.png"
}

_shotcut_saves() {
    grep -cF '<MainWindow::showStatusMessage> "Saved ' "$shotcut_log" || true
}

_shotcut_saved_more_than() {
    [ "$(_shotcut_saves)" -gt "$1" ]
}

# Until Shotcut says it saved once more than before.
shotcut_save() {
    local before
    before=$(_shotcut_saves)
    xdotool key ctrl+s && session_wait_until 15 _shotcut_saved_more_than "$before"
}

# Shotcut outlasts SIGTERM (it still ran 5 s after one): SIGKILL, and wait for it.
shotcut_end() {
    [ -n "$shotcut_pid" ] || return 0
    kill -KILL "$shotcut_pid" 2>/dev/null || true
    wait "$shotcut_pid" 2>/dev/null || true
    shotcut_pid=""
}
