#!/usr/bin/env bash
# melt (Debian's, unsanitized) loads the MLT module from the build beside its own modules and
# renders clips made here with ffmpeg through the filter service `torvane`:
#   query: melt -query finds the service's metadata and its properties;
#   sd:   in a profile of the clip's own size, its frames are torvane's with the same
#         settings, byte for byte (FFV1 all the way), the frames around included, on three
#         render threads; on yuv420p the Y and Cb planes only, for MLT 7.12 itself (with no
#         filter at all) hands its consumer a Cr plane read from inside the Cb plane;
#   hd:   an interlaced SD clip with one-row streaks in one field, in a 1080p profile: PSNR
#         against the clean clip's own 1080p render far above the damaged clip's, a check
#         the frei0r plug-in (scaled and deinterlaced before it) fails.
#
#   melt_test.sh query|sd|hd --module-dir DIR --data-dir DIR --torvane PROGRAM [--frei0r-dir DIR]
set -uo pipefail

die() {
    echo "melt_test: $*" >&2
    exit 1
}

group=${1:?usage: melt_test.sh query|sd|hd ...}
shift
module_dir="" data_dir="" torvane="" frei0r_dir=""
while [ $# -gt 0 ]; do
    case $1 in
    --module-dir) module_dir=${2:?}; shift 2 ;;
    --data-dir) data_dir=${2:?}; shift 2 ;;
    --torvane) torvane=${2:?}; shift 2 ;;
    --frei0r-dir) frei0r_dir=${2:?}; shift 2 ;;
    *) die "unknown argument $1" ;;
    esac
done
[ -f "$module_dir/libmlttorvane.so" ] || die "no libmlttorvane.so in '$module_dir'"
[ -f "$data_dir/torvane/filter_torvane.yml" ] || die "no torvane/filter_torvane.yml in '$data_dir'"
[ -x "$torvane" ] || die "no torvane program at '$torvane'"
for tool in melt ffmpeg pkg-config; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/melt-test.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/tmp" "$work/modules" "$work/data"
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work TMPDIR=$work/tmp

# MLT reads one module folder and one data folder: MLT's own, with ours beside them.
system_modules=$(pkg-config --variable=moduledir mlt-framework-7)
system_data=$(pkg-config --variable=mltdatadir mlt-framework-7)
ln -s "$system_modules"/*.so "$work/modules/"
ln -s "$(cd "$module_dir" && pwd)/libmlttorvane.so" "$work/modules/"
ln -s "$system_data"/* "$work/data/"
ln -s "$(cd "$data_dir" && pwd)/torvane" "$work/data/torvane"
export MLT_REPOSITORY=$work/modules MLT_DATA=$work/data MLT_PROFILES_PATH=$work/data/profiles/
[ -n "$frei0r_dir" ] && export FREI0R_PATH=$(cd "$frei0r_dir" && pwd)

row=""
failures=0
fail() {
    echo "FAIL [$row] $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok   [$row]"; }

make_clip() {
    local out=$1
    shift
    timeout 60 ffmpeg -v error -nostdin -y "$@" "$out" || { fail "ffmpeg could not make $out"; return 1; }
}

# An SD picture (square pixels would be scaled to the profile's shape: 16:15 as PAL's) with
# three white one-row streaks in the bottom field, or none.
streaks="drawbox=x=100:y=101:w=300:h=1:color=white:t=fill,drawbox=x=200:y=301:w=300:h=1:color=white:t=fill,drawbox=x=50:y=451:w=400:h=1:color=white:t=fill"
# A streak two rows high in frame 4 only, on the still part of the picture: what only the
# frames around take out.
two_rows="drawbox=x=100:y=121:w=300:h=1:color=white:t=fill:enable='eq(n,4)',drawbox=x=100:y=123:w=300:h=1:color=white:t=fill:enable='eq(n,4)'"
picture() { printf 'testsrc2=s=720x576:r=25:d=0.4,format=%s,setsar=16/15' "$1"; }

# render IN OUT PROFILE PIX_FMT [melt args...] [-consumer-image FORMAT]: the clip through
# melt into FFV1, the consumer asking MLT for images of FORMAT (yuv422 unless told); its log,
# at debug level, in OUT.log.
render() {
    local in=$1 out=$2 profile=$3 pix_fmt=$4 asked=yuv422
    shift 4
    local args=()
    while [ $# -gt 0 ]; do
        if [ "$1" = -consumer-image ]; then
            asked=$2
            shift 2
        else
            args+=("$1")
            shift
        fi
    done
    timeout 120 melt -debug -profile "$profile" "$in" "${args[@]}" \
        -consumer "avformat:$out" vcodec=ffv1 pix_fmt="$pix_fmt" mlt_image_format="$asked" \
        an=1 top_field_first=1 real_time=-3 \
        </dev/null >"$out.log" 2>&1 || { fail "melt failed ($?): $(tail -3 "$out.log")"; return 1; }
}

# frame_sums FILE PIX_FMT [PLANES]: each frame's MD5, of only PLANES (as extractplanes
# names them, "y+u") where given.
frame_sums() {
    local planes=${3:-} plane
    if [ -z "$planes" ]; then
        timeout 60 ffmpeg -v error -nostdin -i "$1" -f framemd5 -pix_fmt "$2" - | grep -v '^#' |
            awk '{ print $NF }'
        return
    fi
    for plane in ${planes//+/ }; do
        timeout 60 ffmpeg -v error -nostdin -i "$1" -vf "format=$2,extractplanes=$plane" \
            -f framemd5 - | grep -v '^#' | awk '{ print $NF }'
    done
}

group_sd() {
    cat >"$work/sd.profile" <<PROFILE
description=SD interlaced, top field first
frame_rate_num=25
frame_rate_den=1
width=720
height=576
progressive=0
sample_aspect_num=16
sample_aspect_den=15
display_aspect_num=4
display_aspect_den=3
colorspace=601
PROFILE
    # name | clip's format and field order | the image format the consumer asks MLT for |
    # what the filter takes (its debug log) | the service's properties | torvane's options |
    # the planes compared, where MLT itself alters the others with no filter (all unless told)
    while IFS='|' read -r row format order asked image properties options planes; do
        row=$(echo $row) format=$(echo $format) order=$(echo $order) asked=$(echo $asked)
        image=$(echo $image) planes=$(echo $planes)
        local in="$work/$row.mkv" out="$work/$row-melt.mkv" expected="$work/$row-torvane.mkv"
        make_clip "$in" -f lavfi -i "$(picture "$format"),$streaks,$two_rows" -c:v ffv1 \
            -field_order "$order" || continue
        # shellcheck disable=SC2086
        timeout 120 "$torvane" --quiet $options "$in" "$expected" ||
            { fail "torvane failed ($?)"; continue; }
        # shellcheck disable=SC2086
        render "$in" "$out" "$work/sd.profile" "$format" -filter torvane $properties \
            -consumer-image "$asked" || continue
        grep -q "\[filter torvane\] asked .*, filtering $image\$" "$out.log" ||
            { fail "the filter did not take $image: $(grep -m1 'filter torvane' "$out.log")"; continue; }
        if [ "$(frame_sums "$in" "$format" "$planes")" = "$(frame_sums "$expected" "$format" "$planes")" ]; then
            fail "torvane changed nothing: the clip has no streaks it removes"
        elif [ "$(frame_sums "$out" "$format" "$planes")" != "$(frame_sums "$expected" "$format" "$planes")" ]; then
            fail "melt's frames differ from torvane's"
        else
            pass
        fi
    done <<'ROWS'
interlaced-repair | yuv422p | tt          | yuv422  | yuv422 720x576 interlaced |                               |
spatial-repair    | yuv422p | tt          | yuv422  | yuv422 720x576 interlaced | temporal=off                  | --temporal off
by-field-closed   | yuv422p | tt          | yuv422  | yuv422 720x576 interlaced | mode=closed luma=20 chroma=12 | --mode closed --luma 20 --chroma 12
whole-frame-open  | yuv422p | tt          | yuv422  | yuv422 720x576 interlaced | mode=open fields=off luma=30  | --mode open --fields off --luma 30
rgba-repair       | bgra    | progressive | rgba    | rgba 720x576              |                               |
rgba-closed       | bgra    | progressive | rgba    | rgba 720x576              | mode=closed red=20 green=28 blue=36 | --mode closed --red 20 --green 28 --blue 36
rgb-spatial       | bgra    | progressive | rgb     | rgb 720x576               | temporal=on                   | --temporal off
yuv420p-repair    | yuv420p | tt          | yuv420p | yuv420p 720x576 interlaced |                              |                                     | y+u
yuv420p-by-field  | yuv420p | tt          | yuv420p | yuv420p 720x576 interlaced | mode=closed luma=20 chroma=12 | --mode closed --luma 20 --chroma 12 | y+u
ROWS
}

psnr() {
    timeout 120 ffmpeg -nostdin -i "$1" -i "$2" -lavfi psnr -f null - 2>&1 |
        sed -n 's/.*PSNR .* average:\([0-9.inf]*\).*/\1/p'
}

group_hd() {
    local clean="$work/clean.mkv" damaged="$work/damaged.mkv"
    make_clip "$clean" -f lavfi -i "$(picture yuv422p)" -c:v ffv1 -field_order tt || return
    make_clip "$damaged" -f lavfi -i "$(picture yuv422p),$streaks" -c:v ffv1 -field_order tt ||
        return
    row=references
    render "$clean" "$work/reference.mkv" atsc_1080p_25 yuv422p || return
    render "$damaged" "$work/untouched.mkv" atsc_1080p_25 yuv422p || return
    local untouched
    untouched=$(psnr "$work/untouched.mkv" "$work/reference.mkv")
    echo "     the damaged clip's render: $untouched dB against the clean clip's"
    # name | the filter | pass: at least 6 dB above the damaged clip's render, or fail: not
    while IFS='|' read -r row filter expect; do
        row=$(echo $row) expect=$(echo $expect)
        if [ "$row" = frei0r-scaled-first ] && [ -z "$frei0r_dir" ]; then
            echo "skip [$row] no --frei0r-dir"
            continue
        fi
        local out="$work/$row.mkv" measured
        # shellcheck disable=SC2086
        render "$damaged" "$out" atsc_1080p_25 yuv422p -filter $filter || continue
        measured=$(psnr "$out" "$work/reference.mkv")
        echo "     $row: $measured dB"
        if awk -v m="$measured" -v u="$untouched" 'BEGIN { exit !(m >= u + 6) }'; then
            [ "$expect" = pass ] && pass || fail "$measured dB is above $untouched + 6 dB"
        else
            [ "$expect" = fail ] && pass || fail "$measured dB, not 6 dB above $untouched"
        fi
    done <<'ROWS'
mlt-module-own-size | torvane             | pass
frei0r-scaled-first | frei0r.torvane      | fail
ROWS
}

# melt -query filter=torvane finds the metadata, with every property the service reads.
group_query() {
    row=metadata
    local yaml="$work/query.yml" name
    timeout 60 melt -query filter=torvane </dev/null >"$yaml" 2>/dev/null ||
        { fail "melt -query failed ($?)"; return; }
    grep -q '^identifier: torvane$' "$yaml" || { fail "no metadata for torvane: $(head -3 "$yaml")"; return; }
    for name in mode red green blue luma chroma fields temporal; do
        grep -q "^  - identifier: $name\$" "$yaml" || fail "the metadata has no property $name"
    done
    [ "$failures" -eq 0 ] && pass
}

case $group in
query) group_query ;;
sd) group_sd ;;
hd) group_hd ;;
*) die "unknown group $group" ;;
esac
[ "$failures" -eq 0 ] || { echo "melt_test $group: $failures rows failed" >&2; exit 1; }
echo "melt_test $group: every row passed"
