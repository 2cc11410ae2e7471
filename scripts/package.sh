#!/usr/bin/env bash
# The Debian packages for Linux users: the plain native build (never the sanitizer build,
# whose programs are not for users) packed by CPack's DEB generator, one package per host
# program that needs a library of its own, each checked by lintian, written to out/ as
# release.sh writes its archive.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=build/native

usage() {
    cat <<'EOF'
usage: package.sh

Builds the CMake preset native (Release, no sanitizers), makes the Debian packages with
CPack, runs lintian on each (fails on an error, shows warnings) and writes them to out/:
  video-torvane_VERSION_amd64.deb      torvane, the frei0r plug-in, the Kdenlive and
                                       Shotcut effects (not the module engine, so its
                                       torvane and manual page have no --engine module)
  video-torvane-obs_VERSION_amd64.deb  the OBS Studio filter module (where libobs was
                                       found), and one package for each other host
                                       program's module the build has
After "package: wrote" it prints the packages' paths, one a line, the main one first.

  -h, --help   show this text
EOF
}
die() {
    echo "package: $*" >&2
    exit 1
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") ;;
*) die "unknown option $1 (try --help)" ;;
esac

"$root/scripts/ensure-setup.sh"

echo "package: building (preset native: Release, no sanitizers)"
cmake --preset native >/dev/null
cmake --build --preset native

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "package: packing (CPack, DEB)"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; die "cpack failed"; }
main=$(ls "$work"/video-torvane_*.deb 2>/dev/null) ||
    die "cpack made no video-torvane package: $(ls "$work")"
debs=("$main")
for deb in "$work"/*.deb; do
    [ "$deb" = "$main" ] || debs+=("$deb")
done

for deb in "${debs[@]}"; do
    echo "package: lintian $(basename "$deb")"
    # Errors fail the package; warnings are shown. lintian says when it runs as root; that
    # is not about the package.
    lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
        die "lintian found errors in $(basename "$deb") (above)"
done

mkdir -p out
for deb in "${debs[@]}"; do
    mv -f "$deb" "out/$(basename "$deb")"
    dpkg-deb --field "out/$(basename "$deb")"
    echo
done
echo "package: wrote"
for deb in "${debs[@]}"; do
    echo "$root/out/$(basename "$deb")"
done
