#!/usr/bin/env bash
# The Debian packages as a user gets them, each unpacked alone into a private folder
# (dpkg-deb -x: nothing is installed into the machine). video-torvane must hold the native
# parts where the programs look, nothing of the module engine nor of an add-on, and depend
# on the libraries it links but on no host program's own (libobs0, libmlt7, GStreamer's);
# its torvane and manual page must say so. Its tree alone must work: ffmpeg and melt load
# its plug-in through FREI0R_PATH and its torvane cleans a clip, all three to the same
# frames, which differ from the streaky input; then both editors' checks run on it.
#
# Every add-on package (video-torvane-NAME) holds its host's files only, nothing of the CLI,
# in a tree where the system resolves every library its plug-ins link; it has the main
# package's version, its own copyright, and depends on the main package at that version
# where it says it needs it. No file is in two packages. README and the user guide show the
# command that installs the main package and OBS's.
#
# With --obs-filter the OBS Studio filter module and its locale must be in
# video-torvane-obs, where Debian's OBS looks, and that package must depend on libobs0.
#
#   package_test.sh --deb FILE [--deb FILE...] --inject-streaks PROGRAM [--obs-filter]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/streaky_clip.sh
source "$here/../support/streaky_clip.sh"

die() {
    echo "package_test: $*" >&2
    exit 1
}

debs=() inject="" obs_filter=no
while [ $# -gt 0 ]; do
    case $1 in
    --deb) debs+=("${2:?}"); shift 2 ;;
    --inject-streaks) inject=${2:?}; shift 2 ;;
    --obs-filter) obs_filter=yes; shift ;;
    *) die "unknown argument $1" ;;
    esac
done
[ ${#debs[@]} -gt 0 ] || die "no package given (--deb FILE)"
for deb in "${debs[@]}"; do
    [ -f "$deb" ] || die "no package at '$deb'"
done
[ -x "$inject" ] || die "no inject_streaks program at '$inject'"
for tool in dpkg-deb ffmpeg melt ldd; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
done
editor_checks=("$here/../editors/kdenlive/kdenlive_test.sh" "$here/../editors/shotcut/shotcut_test.sh")
for check in "${editor_checks[@]}"; do
    [ -f "$check" ] || die "the editor check $check is missing"
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# Each package by its name, unpacked alone into trees/NAME.
declare -A package_file
field_of() { dpkg-deb --field "$1" "$2"; }
for deb in "${debs[@]}"; do
    name=$(field_of "$deb" Package)
    [ -z "${package_file[$name]:-}" ] || die "two packages named $name: ${package_file[$name]} and $deb"
    package_file[$name]=$deb
    [ "$(basename "$deb")" = "${name}_$(field_of "$deb" Version)_$(field_of "$deb" Architecture).deb" ] ||
        die "$(basename "$deb") is not named PACKAGE_VERSION_ARCH.deb by its fields"
    mkdir -p "$work/trees/$name"
    dpkg-deb -x "$deb" "$work/trees/$name" || die "dpkg-deb cannot unpack $deb"
done
main=video-torvane
[ -n "${package_file[$main]:-}" ] || die "no $main package among: ${!package_file[*]}"
deb=${package_file[$main]}
tree=$work/trees/$main
version=$(field_of "$deb" Version)
files_of() { (cd "$work/trees/$1" && find . -type f -o -type l | sed 's|^\./|/|' | sort); }

# No file in two packages: dpkg would refuse to install the second.
shared=$(for name in "${!package_file[@]}"; do files_of "$name"; done | sort | uniq -d)
[ -z "$shared" ] || die "files in more than one package:"$'\n'"$shared"

for name in "${!package_file[@]}"; do
    file=${package_file[$name]}
    [ "$(field_of "$file" Version) $(field_of "$file" Architecture) $(field_of "$file" Section)" = \
        "$version amd64 video" ] ||
        die "$name: version, architecture, section: $(field_of "$file" Version)" \
            "$(field_of "$file" Architecture) $(field_of "$file" Section) (the main package's: $version amd64 video)"
    [ -f "$work/trees/$name/usr/share/doc/$name/copyright" ] || die "$name lacks /usr/share/doc/$name/copyright"
    module_parts=$(files_of "$name" | grep -iE '\.exe$|\.prm$|^/usr/lib/torvane' || true)
    [ -z "$module_parts" ] || die "$name holds the module engine: $module_parts"
done

# The main package: what it holds, and where; nothing an add-on brings.
for file in usr/bin/torvane usr/lib/frei0r-1/torvane.so \
    usr/share/kdenlive/effects/frei0r_torvane.xml \
    usr/share/shotcut/qml/filters/torvane/meta.qml usr/share/shotcut/qml/filters/torvane/ui.qml \
    usr/share/man/man1/torvane.1.gz \
    usr/share/doc/video-torvane/copyright usr/share/doc/video-torvane/changelog.gz; do
    [ -f "$tree/$file" ] || die "$main lacks /$file; it holds:"$'\n'"$(files_of $main)"
done
addon_parts=$(files_of $main | grep -E '/obs-plugins/|/obs/|/mlt-7/|/mlt/|/gstreamer-1\.0/' || true)
[ -z "$addon_parts" ] || die "$main holds a host program's add-on: $addon_parts"
field() { field_of "$deb" "$1"; }
for library in libavformat libavcodec libswscale libc6 libstdc++6; do
    grep -q "\b$library" <<<"$(field Depends)" || die "$main's Depends lacks $library: $(field Depends)"
done
for library in libobs libmlt libgstreamer "$main"; do
    ! grep -q "\b$library" <<<"$(field Depends)" || die "$main depends on $library: $(field Depends)"
done
grep -q -- '--engine module' <<<"$(field Description)" ||
    die "the description does not say where --engine module is to be had"

# The add-ons: their host's files, nothing of the CLI, every library their plug-ins link
# to be had from the system, and the main package at its version where they say so.
if [ $obs_filter = yes ]; then
    [ -n "${package_file[$main-obs]:-}" ] || die "no $main-obs package among: ${!package_file[*]}"
    for file in usr/lib/x86_64-linux-gnu/obs-plugins/torvane.so \
        usr/share/obs/obs-plugins/torvane/locale/en-US.ini; do
        [ -f "$work/trees/$main-obs/$file" ] || die "$main-obs lacks /$file; it holds:"$'\n'"$(files_of $main-obs)"
    done
    grep -q '\blibobs0\b' <<<"$(field_of "${package_file[$main-obs]}" Depends)" ||
        die "$main-obs's Depends lacks libobs0: $(field_of "${package_file[$main-obs]}" Depends)"
fi
for name in "${!package_file[@]}"; do
    [ "$name" != $main ] || continue
    [[ $name == $main-* ]] || die "$name is neither $main nor an add-on $main-NAME"
    file=${package_file[$name]}
    cli_parts=$(files_of "$name" | grep -E '^/usr/bin/|/frei0r-1/|/man/|/kdenlive/effects/frei0r_' || true)
    [ -z "$cli_parts" ] || die "$name holds parts of $main: $cli_parts"
    plugins=$(cd "$work/trees/$name" && find . -name '*.so' -type f)
    [ -n "$plugins" ] || die "$name holds no plug-in: $(files_of "$name")"
    for plugin in $plugins; do
        missing=$(ldd "$work/trees/$name/$plugin" | grep 'not found' || true)
        [ -z "$missing" ] || die "$name's $plugin links libraries the system lacks: $missing"
    done
    depends=$(field_of "$file" Depends)
    if grep -q "\b$main (" <<<"$depends"; then
        grep -qF "$main (= $version)" <<<"$depends" || die "$name depends on another $main version: $depends"
    fi
    for library in libc6 libstdc++6; do
        grep -q "\b$library" <<<"$depends" || die "$name's Depends lacks $library: $depends"
    done
    echo "package_test: $name $version holds $(files_of "$name" | wc -l) files; Depends: $depends"
done
# README and the user guide show how to install the main package and OBS's by file name.
for doc in README.md docs/user-guide.md; do
    for name in $main $main-obs; do
        [ -n "${package_file[$name]:-}" ] || continue
        grep -qE "sudo apt install .*\./out/$(basename "${package_file[$name]}")" "$here/../../$doc" ||
            die "$doc has no 'sudo apt install' of ./out/$(basename "${package_file[$name]}")"
    done
done
# The MLT module's package brings the frei0r plug-in too, which projects with the older
# effect use.
if [ -n "${package_file[$main-mlt]:-}" ]; then
    grep -qF "$main (= $version)" <<<"$(field_of "${package_file[$main-mlt]}" Depends)" ||
        die "$main-mlt does not depend on $main (= $version)"
fi

# The manual page and the help of the package's torvane say what the package has: torvane
# batch, and no module engine (the package holds none) nor any path of the source tree.
manual=$(gzip -dc "$tree/usr/share/man/man1/torvane.1.gz" | sed 's/\\-/-/g')
help=$("$tree/usr/bin/torvane" --help)
batch_help=$("$tree/usr/bin/torvane" batch --help)
for text in manual help batch_help; do
    for word in "--engine" "--host" "frame_host" "Wine" "module engine" "scripts/" "build/"; do
        ! grep -qF -- "$word" <<<"${!text}" || die "the package's $text names \"$word\":"$'\n'"${!text}"
    done
done
for text in manual help; do
    grep -qF 'torvane batch LIST OUTDIR' <<<"${!text}" || die "the package's $text does not name torvane batch"
done

# The programs load the tree's plug-in, not one a machine-wide install would give them.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache FREI0R_PATH=$tree/usr/lib/frei0r-1
mkdir -p "$HOME"
for other in /usr/lib/frei0r-1/torvane.so /usr/local/lib/frei0r-1/torvane.so; do
    [ ! -e "$other" ] || die "$other is installed on this machine: ffmpeg would load it" \
        "when the tree's is missing, so the test could not tell; remove the package first"
done

frames=12 size=320x240
streaky_clip "$work/clip.mkv" $size $frames "$inject"

fraction() { awk -v t="$1" 'BEGIN { printf "%.17g", t / 255 }'; }
# Each case: the plug-in's and torvane's defaults (nothing given, but torvane's temporal
# part: the plug-in filters each frame alone), or red, green and blue thresholds far apart
# with a mode that is not the default.
cases=("defaults" "20 28 36 closed")
for case in "${cases[@]}"; do
    out=$work/${case// /-}
    mkdir "$out"
    params="" melt_properties=() torvane_options=(--temporal off)
    if [ "$case" != defaults ]; then
        read -r red green blue mode <<<"$case"
        params="$(fraction "$red")|$(fraction "$green")|$(fraction "$blue")|$mode"
        melt_properties=(red="$(fraction "$red")" green="$(fraction "$green")"
            blue="$(fraction "$blue")" mode="$mode")
        torvane_options=(--mode "$mode" --red "$red" --green "$green" --blue "$blue")
    fi
    # melt with the clip and the filter as its project: its frames against ffmpeg's, which
    # must have changed the clip, left in $out/expected.bgra.
    project_renders_as_frei0r "$work/clip.mkv" "$work/clip.mkv" "$params" "$out" \
        -filter frei0r.torvane "${melt_properties[@]}" ||
        die "melt and ffmpeg with the tree's plug-in disagree ($case)"
    timeout 120 "$tree/usr/bin/torvane" "$work/clip.mkv" "$out/torvane.mkv" --quiet \
        "${torvane_options[@]}" || die "the tree's torvane failed ($case)"
    clip_frames "$out/torvane.mkv" "$out/torvane.bgra"
    cmp "$out/expected.bgra" "$out/torvane.bgra" || die "torvane's frames differ from ffmpeg's ($case)"
    echo "package_test: $case: ffmpeg, melt and torvane from the package give the same" \
        "$frames changed frames"
done

# The editors, each on the main package and the MLT module's unpacked together: the effect
# users add is the MLT service's, the frei0r one is kept for old projects.
[ -n "${package_file[$main-mlt]:-}" ] || die "no $main-mlt package among: ${!package_file[*]}"
editors_tree=$work/trees/editors
mkdir -p "$editors_tree"
for name in $main $main-mlt; do
    dpkg-deb -x "${package_file[$name]}" "$editors_tree" || die "dpkg-deb cannot unpack $name"
done
for check in "${editor_checks[@]}"; do
    timeout 300 bash "$check" --tree "$editors_tree" --inject-streaks "$inject" ||
        die "$(basename "$check") failed on the package's tree"
done
echo "package_test: passed"
