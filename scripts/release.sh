#!/usr/bin/env bash
# The release archive for the editor's users: a Release build of VideoTorvane.prm, checked
# to be the 32-bit filter module with its one export, and the user guide (Markdown, and
# plain text with Windows line ends), with the setup dialog's picture when there is one.
# The files carry the last commit's time, so the same sources give the same archive.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

build=build/win32

usage() {
    cat <<EOF
usage: release.sh

Builds VideoTorvane.prm (CMake preset win32), checks that it is a 32-bit Windows DLL
exporting xFilter alone, and writes out/VideoTorvane-VERSION.zip (the project's version
in CMakeLists.txt): the module, the user guide (Markdown, and plain text with Windows line
ends) and the setup dialog's picture.

  -h, --help   show this text
EOF
}
die() {
    echo "release: $*" >&2
    exit 1
}
case ${1:-} in
-h | --help) usage; exit 0 ;;
"") ;;
*) die "unknown option $1 (try --help)" ;;
esac

# The version the root CMakeLists.txt gives the project.
version=$(sed -n 's/^project(VideoTorvane VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || die "no project version in CMakeLists.txt"
name="VideoTorvane-$version"

"$root/scripts/ensure-setup.sh"

echo "release: building the module (preset win32: 32-bit Windows, Release)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target VideoTorvane
module="$build/module/VideoTorvane.prm"
[ -f "$module" ] || die "the build made no $module"

# What the editor relies on: a 32-bit DLL named VideoTorvane.prm exporting xFilter alone.
headers=$(i686-w64-mingw32-objdump -p "$module")
grep -q 'file format pei-i386' <<<"$headers" || die "$module is not a 32-bit Windows module"
grep -qE '^Name[[:space:]]+[0-9a-f]+ VideoTorvane\.prm$' <<<"$headers" ||
    die "$module does not call itself VideoTorvane.prm"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | grep -cE '^\s+\[ *[0-9]+\]')
grep -qE '^\s*\[ *0\] xFilter$' <<<"$headers" && [ "$exports" -eq 1 ] ||
    die "$module must export xFilter and nothing else"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/$name"
mkdir "$stage"
cp "$module" "$stage/VideoTorvane.prm"
cp docs/user-guide.md "$stage/user-guide.md"
# The text copy for Notepad: pictures named rather than linked, CR LF line ends.
sed -E 's/^!\[([^]]*)\]\(([^)]*)\)$/[Picture: \2 - \1]/' docs/user-guide.md |
    sed 's/$/\r/' >"$stage/user-guide.txt"
if [ -f docs/setup-dialog.png ]; then
    cp docs/setup-dialog.png "$stage/setup-dialog.png"
else
    echo "release: docs/setup-dialog.png not there; the archive goes without it" >&2
fi

stamp=$(git log -1 --format=%ct 2>/dev/null || echo 946684800)
find "$stage" -exec touch -h -d "@$stamp" {} +
mkdir -p out
(cd "$work" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$work/$name.zip" -@)
mv -f "$work/$name.zip" "out/$name.zip"

echo "release: wrote $root/out/$name.zip"
zip -sf "out/$name.zip"
sha256sum "out/$name.zip"
