#!/usr/bin/env bash
# The Debian package for Linux users: the plain native build (never the sanitizer build,
# whose programs are not for users) packed by CPack's DEB generator, checked by lintian,
# written to out/ as release.sh writes its archive.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=build/native

usage() {
    cat <<'EOF'
usage: package.sh

Builds the CMake preset native (Release, no sanitizers), makes the Debian package with
CPack (torvane, the frei0r plug-in, the Kdenlive and Shotcut effects; not the module
engine, so the package's torvane and its manual page have no --engine module), runs
lintian on it (fails on an error, shows warnings) and writes
out/video-torvane_VERSION_amd64.deb. The last line it prints is the package's path.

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
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

echo "package: lintian"
# Errors fail the package; warnings are shown. lintian says when it runs as root; that is
# not about the package.
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    die "lintian found errors in $(basename "$deb") (above)"

mkdir -p out
mv -f "$deb" "out/$(basename "$deb")"
dpkg-deb --field "out/$(basename "$deb")"
echo "package: wrote"
echo "$root/out/$(basename "$deb")"
