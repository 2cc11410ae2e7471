# shellcheck shell=bash
# What both editors' checks (kdenlive/kdenlive_test.sh, shotcut/shotcut_test.sh) take and need:
#
#   CHECK --tree ROOT --inject-streaks PROGRAM [--plugin-missing]
#
#   editor_check_arguments "$@"          # sets tree (absolute), inject, plugin_missing (0 or 1)
#   editor_check_needs TOOL...           # each installed, or the check fails saying so
#   editor_check_tree_holds FILE...      # a line "has" or "lacks" for each file of the tree
#   frei0r_plugins_but_ours DIR          # DIR: links to the system's frei0r plug-ins, not ours
#   mlt_with_tree_module DIR             # MLT's modules and data with the tree's beside them
#   die MESSAGE...                       # the check fails, saying MESSAGE under its own name

die() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

# shellcheck disable=SC2034 # the variables are the caller's
editor_check_arguments() {
    tree="" inject="" plugin_missing=0
    while [ $# -gt 0 ]; do
        case $1 in
        --tree) tree=${2:?}; shift 2 ;;
        --inject-streaks) inject=${2:?}; shift 2 ;;
        --plugin-missing) plugin_missing=1; shift ;;
        *) die "unknown argument $1" ;;
        esac
    done
    [ -d "$tree/usr" ] || die "--tree ROOT: the folder holding usr/, not '$tree'"
    [ -x "$inject" ] || die "no inject_streaks program at '$inject'"
    tree=$(cd "$tree" && pwd)
}

editor_check_needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
    done
}

editor_check_tree_holds() {
    local file
    for file in "$@"; do
        [ -f "$file" ] && echo "  has ${file#"$tree"/}" || echo "  lacks ${file#"$tree"/}"
    done
}

# So that MLT has frei0r (and the editor its effects on it) with or without the tree's plug-in.
frei0r_plugins_but_ours() {
    local plugin
    mkdir "$1"
    for plugin in /usr/lib/frei0r-1/*.so; do
        [ "$(basename "$plugin")" = torvane.so ] || ln -s "$plugin" "$1/"
    done
    [ -n "$(ls "$1")" ] || die "no frei0r plug-ins in /usr/lib/frei0r-1 (frei0r-plugins)"
}

# MLT reads one module folder and one data folder: in DIR, links to MLT's own and the tree's
# module and data beside them; exported for the editor and melt.
mlt_with_tree_module() {
    local system_modules system_data module
    system_modules=$(pkg-config --variable=moduledir mlt-framework-7)
    system_data=$(pkg-config --variable=mltdatadir mlt-framework-7)
    module=$(echo "$tree"/usr/lib/*/mlt-7/libmlttorvane.so)
    [ -f "$module" ] || die "the tree has no MLT module (usr/lib/*/mlt-7/libmlttorvane.so)"
    mkdir -p "$1/modules" "$1/data"
    ln -s "$system_modules"/*.so "$1/modules/"
    ln -s "$module" "$1/modules/"
    ln -s "$system_data"/* "$1/data/"
    ln -s "$tree/usr/share/mlt-7/torvane" "$1/data/torvane"
    export MLT_REPOSITORY=$1/modules MLT_DATA=$1/data MLT_PROFILES_PATH=$1/data/profiles/
}
