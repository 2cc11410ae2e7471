#!/usr/bin/env bash
# The Debian package as a user gets it, unpacked into a private folder (dpkg-deb -x: nothing
# is installed into the machine). It must hold the native parts where the programs look and
# nothing of the module engine, and depend on the libraries it links; its torvane and
# manual page must say so. Its tree must work:
# ffmpeg and melt load its plug-in through FREI0R_PATH and its torvane cleans a clip, all
# three to the same frames, which differ from the streaky input; then both editors' checks
# run on the same tree.
#
# With --obs-filter it must also hold the OBS Studio filter module and its locale where
# Debian's OBS looks.
#
#   package_test.sh --deb FILE --inject-streaks PROGRAM [--obs-filter]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/streaky_clip.sh
source "$here/../support/streaky_clip.sh"

die() {
    echo "package_test: $*" >&2
    exit 1
}

deb="" inject="" obs_filter=no
while [ $# -gt 0 ]; do
    case $1 in
    --deb) deb=${2:?}; shift 2 ;;
    --inject-streaks) inject=${2:?}; shift 2 ;;
    --obs-filter) obs_filter=yes; shift ;;
    *) die "unknown argument $1" ;;
    esac
done
[ -f "$deb" ] || die "no package at '$deb'"
[ -x "$inject" ] || die "no inject_streaks program at '$inject'"
for tool in dpkg-deb ffmpeg melt; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
done
editor_checks=("$here/../editors/kdenlive/kdenlive_test.sh" "$here/../editors/shotcut/shotcut_test.sh")
for check in "${editor_checks[@]}"; do
    [ -f "$check" ] || die "the editor check $check is missing"
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
tree=$work/tree
dpkg-deb -x "$deb" "$tree" || die "dpkg-deb cannot unpack $deb"

# What the package holds, and where.
obs_files=()
if [ $obs_filter = yes ]; then
    obs_files=(usr/lib/x86_64-linux-gnu/obs-plugins/torvane.so
        usr/share/obs/obs-plugins/torvane/locale/en-US.ini)
fi
for file in "${obs_files[@]}" usr/bin/torvane usr/lib/frei0r-1/torvane.so \
    usr/share/kdenlive/effects/frei0r_torvane.xml \
    usr/share/shotcut/qml/filters/torvane/meta.qml usr/share/shotcut/qml/filters/torvane/ui.qml \
    usr/share/man/man1/torvane.1.gz \
    usr/share/doc/video-torvane/copyright usr/share/doc/video-torvane/changelog.gz; do
    [ -f "$tree/$file" ] || die "the package lacks /$file; it holds:"$'\n'"$(cd "$tree" && find . -type f)"
done
module_parts=$(cd "$tree" && find . -iname '*.exe' -o -iname '*.prm' -o -path './usr/lib/torvane*')
[ -z "$module_parts" ] || die "the package holds the module engine: $module_parts"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(basename "$deb")" = "$(field Package)_$(field Version)_$(field Architecture).deb" ] ||
    die "$(basename "$deb") is not named PACKAGE_VERSION_ARCH.deb by its fields"
[ "$(field Package) $(field Architecture) $(field Section)" = "video-torvane amd64 video" ] ||
    die "package, architecture, section: $(field Package) $(field Architecture) $(field Section)"
for library in libavformat libavcodec libswscale libc6 libstdc++6; do
    grep -q "\b$library" <<<"$(field Depends)" || die "Depends lacks $library: $(field Depends)"
done
grep -q -- '--engine module' <<<"$(field Description)" ||
    die "the description does not say where --engine module is to be had"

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

# The editors, each on the unpacked tree.
for check in "${editor_checks[@]}"; do
    timeout 300 bash "$check" --tree "$tree" --inject-streaks "$inject" ||
        die "$(basename "$check") failed on the package's tree"
done
echo "package_test: passed"
