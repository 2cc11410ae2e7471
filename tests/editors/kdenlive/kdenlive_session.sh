# shellcheck shell=bash
# Kdenlive on an installed tree, driven over its D-Bus interface, inside a private session
# (tests/support/private_session.sh, started first). Shared by the test and the screenshot.
#
#   kdenlive_write_project OUT CLIP [EFFECTS]    # one_clip.kdenlive.in for CLIP, its entry
#                                                # holding EFFECTS (XML as Kdenlive writes it)
#   kdenlive_start ROOT FREI0R_DIR PROJECT LOG   # effect descriptions from ROOT/usr/share
#   kdenlive_wait_for_project SECONDS            # until PROJECT is open in the main window
#   kdenlive_add_effect_to_every_clip ID
#   kdenlive_shows_window TEXT
#   kdenlive_effect_name ID                      # the name Kdenlive lists the effect by
#   kdenlive_save
#   kdenlive_end                                 # SIGKILL by process id: it ignores SIGTERM
#
# Kdenlive reads effect descriptions from the kdenlive/effects folder of each XDG data
# folder, so ROOT/usr/share goes first, the system's after it for Kdenlive's own files.
# MLT loads frei0r plug-ins from FREI0R_DIR only.

kdenlive_pid=""
kdenlive_project=""
_kdenlive_fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

kdenlive_write_project() {
    sed -e "s|@CLIP@|$2|" -e "s|@CLIP_EFFECTS@|${3:-}|" \
        "$_kdenlive_fixtures/one_clip.kdenlive.in" >"$1"
}

kdenlive_start() {
    local root=$1 frei0r_dir=$2 log=$4
    kdenlive_project=$3
    export XDG_DATA_DIRS="$root/usr/share:/usr/local/share:/usr/share"
    export FREI0R_PATH=$frei0r_dir
    # No sound card: SDL's dummy driver. Kdenlive's words in English, for the dialogs' titles.
    export SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 LANGUAGE=C
    kdenlive "$kdenlive_project" >"$log" 2>&1 &
    kdenlive_pid=$!
    session_track "$kdenlive_pid"
}

# METHOD ARGS...: a call to the main window, its reply on standard output.
kdenlive_call() {
    local method=$1
    shift
    timeout 15 dbus-send --session --print-reply --reply-timeout=10000 \
        --dest="org.kde.kdenlive-$kdenlive_pid" /kdenlive/MainWindow_1 "$method" "$@"
}

kdenlive_window_title() {
    kdenlive_call org.freedesktop.DBus.Properties.Get \
        string:org.qtproject.Qt.QWidget string:windowTitle 2>/dev/null |
        sed -n 's/^ *variant *string "\(.*\)"$/\1/p'
}

# The title names the project once it is loaded: "NAME [*]/ PROFILE".
kdenlive_project_is_open() {
    local name
    name=$(basename "$kdenlive_project" .kdenlive)
    case $(kdenlive_window_title) in "$name "*) return 0 ;; esac
    return 1
}

kdenlive_wait_for_project() {
    session_wait_until "$1" kdenlive_project_is_open
}

# Whether a window of Kdenlive's that is shown has TEXT in its title. (xdotool's own match by
# name also takes windows whose title does not match.)
kdenlive_shows_window() {
    xdotool search --onlyvisible --pid "$kdenlive_pid" --name . getwindowname %@ 2>/dev/null |
        grep -qF "$1"
}

kdenlive_action() {
    kdenlive_call org.kde.KMainWindow.activateAction "string:$1" | grep -q 'boolean true'
}

# Kdenlive makes a menu entry of every effect it lists, its action named "transition_ID"
# and its text the effect's name: the name its effect search matches. Nothing for an effect
# it does not list (Kdenlive answers "Error no such object!" for an action it lacks).
kdenlive_effect_name() {
    kdenlive_call org.kde.KMainWindow.actionToolTip "string:transition_$1" 2>/dev/null |
        sed -n 's/^ *string "\(.*\)"$/\1/p' | grep -vxF 'Error no such object!' || true
}

kdenlive_add_effect_to_every_clip() {
    kdenlive_action select_all_tracks &&
        kdenlive_call org.kde.kdenlive.MainWindow.addEffect "string:$1" >/dev/null
}

kdenlive_save() {
    kdenlive_action file_save
}

kdenlive_end() {
    [ -n "$kdenlive_pid" ] || return 0
    kill -KILL "$kdenlive_pid" 2>/dev/null || true
    wait "$kdenlive_pid" 2>/dev/null || true
    kdenlive_pid=""
}
