#!/usr/bin/env bash
# The quality benchmark: how well each filter removes one-row line noise, and what it does
# to clean pictures. Definitions, contents and peers: docs/quality.md. Run with --help.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF'
usage: quality.sh [options]

Builds our programs (CMake preset native, build/native), makes 640x360 clips from photographs
of Debian's mate-backgrounds and lomiri-wallpapers-20.04 packages (panned, slowly panned or
still), from the camera clips of Debian's python3-imageio, from a cut and a fade between
those, and from ffmpeg's synthetic sources, damages them with
our seeded injector (damage_clip), runs every filter on every clip, measures the results
(quality_measure) and writes the tables under the results marker of docs/quality.md, with
a before/after crop of each content in docs/quality/. The third round adds 720x576 interlaced
clips woven from the camera clips and photographs, tape's dropouts by field on them, and a
motion-compensated median of ffmpeg's filters among the peers.

options:
  --tune              the tuning contents and seeds 101-103 instead of the reported ones;
                      prints the tables and writes nothing into docs/
  --third-round       only the third round's part: its filters (the default, by field and
                      by whole frame, the spatial repair and the peers, the motion-compensated
                      median among them) on every content and on interlaced clips woven
                      from camera footage and photographs, with tape's dropouts by field;
                      rewrites only the third round's results (seeds 1 and 2; tuning: 101-103)
  --seeds LIST        these damage seeds instead (space- or comma-separated)
  --repair MIN:RUN:IMP  the repair mode's minimum height, run length and impulse height
                      (default: the native library's defaults)
  --only LIST         only these filters (comma-separated ids, e.g. none,repair,vmedian)
  --frames N          frames per clip (default 12)
  --jobs N            parallel jobs (default 6)
  --no-speed          skip the speed runs
  --work DIR          keep the clips and results in DIR (default: a temporary folder,
                      removed at the end)
  -h, --help          this text

Needs ffmpeg and the mate-backgrounds, lomiri-wallpapers-20.04 and python3-imageio packages
(scripts/setup.sh installs them). Without --tune or --third-round it runs the earlier
rounds' part and then the third round's, in the same work folder.
EOF
}

tune=0 repair_spec="" only="" frames=12 jobs=6 speed=1 work="" round3=0 seeds_opt=""
while [ $# -gt 0 ]; do
    case "$1" in
    --tune) tune=1 ;;
    --third-round) round3=1 ;;
    --seeds) seeds_opt=${2:?--seeds needs a list}; shift ;;
    --repair) repair_spec=${2:?--repair needs MIN:RUN:IMP}; shift ;;
    --only) only=${2:?--only needs a list}; shift ;;
    --frames) frames=${2:?--frames needs N}; shift ;;
    --jobs) jobs=${2:?--jobs needs N}; shift ;;
    --no-speed) speed=0 ;;
    --work) work=${2:?--work needs DIR}; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "quality.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
    esac
    shift
done

photos=/usr/share/backgrounds/mate/nature
bark=/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
camera=/usr/lib/python3/dist-packages/imageio/resources/images
for tool in ffmpeg cmake; do
    command -v "$tool" >/dev/null || { echo "quality.sh: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -d "$photos" ] || { echo "quality.sh: $photos is missing: install mate-backgrounds" >&2; exit 1; }
[ -d "$camera" ] || { echo "quality.sh: $camera is missing: install python3-imageio" >&2; exit 1; }
[ -f "$bark" ] || { echo "quality.sh: $bark is missing: install lomiri-wallpapers-20.04" >&2; exit 1; }

if [ "$tune" = 1 ]; then
    contents="Garden RainDrops TwoWings LadyBird LadyBird-still realshort cut fade gradients testsrc mandelbrot-zoom captions"
    seeds="101 102 103"
    # Moving pictures, cuts and fades: where the temporal repair is judged against the spatial.
    moving="realshort cut fade"
    # The cut and the fade go from the camera clip to the textured photograph.
    cut_from=realshort cut_to=LadyBird
else
    contents="Storm Blinds Dune Wood GreenMeadow bark bark-slow bark-still cockatoo cut fade testsrc2 mandelbrot"
    seeds="1"
    moving="cockatoo cut fade"
    cut_from=cockatoo cut_to=GreenMeadow
fi
# KIND-bare: the kind's damage on the clean clip, no grain beneath.
damage_kinds="grain standard faint two-row adjacent two-apart dropout standard-bare two-row-bare"
# Interlaced clips (i-NAME, 720x576): tape's dropouts by field, on the clean clip.
interlaced="" tape_kinds="tape-single tape-continued tape-stuck tape-burst tape-mix"
if [ "$round3" = 1 ]; then
    damage_kinds="$damage_kinds impulse-bare"
    if [ "$tune" = 1 ]; then
        interlaced="i-realshort i-LadyBird i-RainDrops-still"
    else
        interlaced="i-cockatoo i-Dune i-bark-slow i-Storm-still"
        seeds="1 2"
    fi
    contents="$contents $interlaced"
    speed=0
fi
[ -n "$seeds_opt" ] && seeds=${seeds_opt//,/ }
kinds="${damage_kinds#grain } grain clean"
size=640x360
is_interlaced() { case "$1" in i-*) return 0 ;; *) return 1 ;; esac; }
size_of() { if is_interlaced "$1"; then echo 720x576; else echo "$size"; fi; }
kinds_of() { if is_interlaced "$1"; then echo "$tape_kinds clean"; else echo "$kinds"; fi; }

# id|label|how: ours (quality_filter arguments), ff (an ffmpeg -vf chain on gbrp),
# ffyuv (a chain on the same bytes read as yuv444p: each plane filtered alone, as gray).
filter_table="none|no filter|ours:--filter none
rule24|module's rule 24/24/32 (defaults)|ours:--filter open
rule12|module's rule 12/12/12|ours:--filter open --red 12 --green 12 --blue 12
rule127|module's rule 127/127/127|ours:--filter open --red 127 --green 127 --blue 127
repair|repair mode (defaults)|ours:--filter repair
repairt|repair mode, temporal|ours:--filter repair --temporal
vmedian|vertical 3-tap median (ours)|ours:--filter vmedian
rg1|removegrain 1|ff:removegrain=m0=1:m1=1:m2=1
rg2|removegrain 2|ff:removegrain=m0=2:m1=2:m2=2
rg4|removegrain 4|ff:removegrain=m0=4:m1=4:m2=4
rg12|removegrain 12|ff:removegrain=m0=12:m1=12:m2=12
rg17|removegrain 17|ff:removegrain=m0=17:m1=17:m2=17
rg20|removegrain 20|ff:removegrain=m0=20:m1=20:m2=20
rg22|removegrain 22|ff:removegrain=m0=22:m1=22:m2=22
median|median 3x3|ff:median=radius=1
tmedian|tmedian (3 frames)|ff:tpad=start=1:stop=1:start_mode=clone:stop_mode=clone,tmedian=radius=1
hqdn3d|hqdn3d per plane as gray|ffyuv:hqdn3d=4:4:6:6
atadenoise|atadenoise|ff:atadenoise
fftdnoiz|fftdnoiz|ff:fftdnoiz"
# The motion-compensated median (docs/quality.md): minterpolate's middle of frames n-1 and
# n+1 (the even frames interpolated give the odd ones, the odd the even; one frame cloned at
# the start, four at the end), then the median of it, frame n and the mean of frame n's rows
# above and below. On the gbrp bytes read as yuv444p: the motion is searched on green.
mc_graph="tpad=start=1:stop=4:start_mode=clone:stop_mode=clone,split=3[c][e][o];\
[e]select='not(mod(n\,2))',minterpolate=fps=25:mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1,select='mod(n\,2)'[pe];\
[o]select='mod(n\,2)',minterpolate=fps=25:mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1,select='mod(n\,2)'[po];\
[pe][po]interleave=nb_inputs=2,setpts=N/(25*TB)[p];\
[c]trim=start_frame=1,setpts=N/(25*TB),split[n][m];\
[m]convolution=0m='0 1 0 0 0 0 0 1 0':1m='0 1 0 0 0 0 0 1 0':2m='0 1 0 0 0 0 0 1 0':0rdiv=1/2:1rdiv=1/2:2rdiv=1/2[v];\
[p][n][v]xmedian=inputs=3"
if [ "$round3" = 1 ]; then
    # The default is the repair mode with its temporal repair; on interlaced video torvane
    # repairs as interlaced (--fields auto), beside it by field (--fields on) and whole
    # frames (--fields off).
    filter_table="none|no filter|ours:--filter none
repair|repair mode, spatial only|ours:--filter repair
repairt|default (repair mode, temporal; interlaced: --fields off)|ours:--filter repair --temporal
repairtf|default by field (--fields on)|ours:--filter repair --temporal --fields
repairti|default, interlaced (--fields auto)|ours:--filter repair --temporal --interlaced
vmedian|vertical 3-tap median (ours)|ours:--filter vmedian
rg4|removegrain 4|ff:removegrain=m0=4:m1=4:m2=4
tmedian|tmedian (3 frames)|ff:tpad=start=1:stop=1:start_mode=clone:stop_mode=clone,tmedian=radius=1
mcmedian|motion-compensated median|ffyuvx:$mc_graph"
fi
if [ -n "$only" ]; then
    filter_table=$(printf '%s\n' "$filter_table" | awk -F'|' -v only=",$only," 'index(only, "," $1 ",")')
fi
repair_args=""
if [ -n "$repair_spec" ]; then
    IFS=: read -r rmin rrun rimp <<<"$repair_spec"
    repair_args="--min-height $rmin --run-length $rrun --impulse-height $rimp"
    filter_table=$(printf '%s\n' "$filter_table" |
        sed -e "s/^repair|repair mode (defaults)|ours:--filter repair\$/repair|repair mode ($repair_spec)|ours:--filter repair $repair_args/" \
            -e "s/^repairt|repair mode, temporal|ours:--filter repair --temporal\$/repairt|repair mode ($repair_spec), temporal|ours:--filter repair --temporal $repair_args/")
    # The third round's rows name no setting in their labels: the arguments alone.
    [ "$round3" = 1 ] && filter_table=$(printf '%s\n' "$filter_table" | sed "/|ours:--filter repair/s/\$/ $repair_args/")
fi
# How the filter with that id runs: the third field of its row.
how_of() { printf '%s\n' "$filter_table" | awk -F'|' -v id="$1" '$1 == id { print $3 }'; }

echo "== build (preset native, build/native)"
build="$root/build/native"
(cd "$root" && cmake --preset native >/dev/null &&
    cmake --build --preset native --target damage_clip quality_filter quality_measure >/dev/null)
bin="$build/devtools/quality"

if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/clips" "$work/out"

echo "== clips ($contents; seeds $seeds; $frames frames of $size)"
# How far a photograph's window moves per frame, right and down: pan_of CONTENT -> "X Y".
# NAME-slow moves one pixel right, NAME-still does not move, the others 5 right and 2 down.
pan_of() {
    case "$1" in
    *-still) echo 0 0 ;;
    *-slow) echo 1 0 ;;
    *) echo 5 2 ;;
    esac
}
make_clean() { # content -> clips/content.clean
    local c=$1 out="$work/clips/$1.clean" dx dy
    read -r dx dy <<<"$(pan_of "$c")"
    [ -s "$out" ] && return 0
    case "$c" in
    cockatoo)
        # Camera footage, 1280x720 at 20 frames a second, halved; from 3 s in, where the
        # bird and the camera move.
        ffmpeg -nostdin -v error -y -ss 3 -i "$camera/cockatoo.mp4" -frames:v "$frames" \
            -vf "scale=640:360,format=gbrp" -f rawvideo "$out" ;;
    realshort)
        # Camera footage, 320x240 at 30 frames a second: doubled, its middle 360 rows.
        ffmpeg -nostdin -v error -y -i "$camera/realshort.mp4" -frames:v "$frames" \
            -vf "scale=640:480,crop=640:360,format=gbrp" -f rawvideo "$out" ;;
    cut)
        # The first half of one clip, then the second half of the other.
        local bytes=$((${size%x*} * ${size#*x} * 3 * (frames / 2)))
        { head -c "$bytes" "$work/clips/$cut_from.clean"
          tail -c +$((bytes + 1)) "$work/clips/$cut_to.clean"; } >"$out" ;;
    fade)
        # A cross-fade from one clip to the other over the middle half of the frames.
        ffmpeg -nostdin -v error -y \
            -f rawvideo -pix_fmt gbrp -s "$size" -i "$work/clips/$cut_from.clean" \
            -f rawvideo -pix_fmt gbrp -s "$size" -i "$work/clips/$cut_to.clean" \
            -filter_complex "[0][1]blend=all_expr='A+(B-A)*clip((N-$((frames / 4)))/$((frames / 2)),0,1)'" \
            -f rawvideo -pix_fmt gbrp "$out" ;;
    testsrc2 | mandelbrot | testsrc)
        ffmpeg -nostdin -v error -y -f lavfi -i "$c=size=$size:rate=25" -frames:v "$frames" \
            -vf format=gbrp -f rawvideo "$out" ;;
    gradients)
        # Its colours given and its line seeded: by default both are drawn anew on every run.
        ffmpeg -nostdin -v error -y -f lavfi \
            -i "gradients=size=$size:rate=25:c0=0x3060a0:c1=0xe0b040:seed=1" \
            -frames:v "$frames" -vf format=gbrp -f rawvideo "$out" ;;
    mandelbrot-zoom)
        # Another part of the set, zoomed in: a wide band of one-pixel chaos.
        ffmpeg -nostdin -v error -y -f lavfi \
            -i "mandelbrot=size=$size:rate=25:start_x=-0.7453:start_y=0.1127:start_scale=0.02" \
            -frames:v "$frames" -vf format=gbrp -f rawvideo "$out" ;;
    captions)
        # Thin lettering burned into a panned photograph: white, outlined yellow, black on a
        # white box, at 14, 22 and 11 pixels.
        local font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf text
        text="drawtext=fontfile=$font:text='Tape 3 - 1987 - Side A':fontsize=14:fontcolor=white:x=20:y=20"
        text="$text,drawtext=fontfile=$font:text='Channel 5 NEWS  22\\:14':fontsize=22:fontcolor=yellow:x=20:y=300:borderw=1"
        text="$text,drawtext=fontfile=$font:text='the quick brown fox jumps over the lazy dog 0123456789':fontsize=11:fontcolor=black:x=200:y=150:box=1:boxcolor=white"
        ffmpeg -nostdin -v error -y -loop 1 -i "$photos/RainDrops.jpg" -frames:v "$frames" \
            -vf "scale=1280:-2,crop=640:360:'min(n*5,iw-640)':'min(n*2,ih-360)',$text,format=gbrp" \
            -f rawvideo "$out" ;;
    i-*)
        # Interlaced, 720x576: twice the frames of a progressive source woven in pairs, the
        # first of each pair the even rows (the top field), the second the odd rows, with
        # the vertical low-pass an interlaced camera has, so the two fields are two moments.
        # The camera clips scaled to 720x576 (from 3 s in); a photograph scaled to 1440 wide,
        # a 720x576 window moving per field as pan_of says (halved: NAME-slow 1 pixel right
        # every other field, the others 3 right and 1 down per field), NAME-still not moving.
        local source=${c#i-} weave="tinterlace=mode=interleave_top:flags=cvlpf,format=gbrp" fx fy
        case "$source" in
        cockatoo | realshort)
            local skip=3
            [ "$source" = realshort ] && skip=0
            ffmpeg -nostdin -v error -y -ss "$skip" -i "$camera/$source.mp4" -frames:v "$frames" \
                -vf "scale=720:576,format=gbrp,$weave" -f rawvideo "$out" ;;
        *)
            case "$source" in
            *-still) fx=0 fy=0 ;;
            *-slow) fx=0.5 fy=0 ;;
            *) fx=3 fy=1 ;;
            esac
            local photo=${source%-still}
            photo=${photo%-slow}
            local file="$photos/$photo.jpg"
            [ "$photo" = bark ] && file=$bark
            ffmpeg -nostdin -v error -y -loop 1 -i "$file" -frames:v "$frames" \
                -vf "scale=1440:-2,crop=720:576:'min(floor(n*$fx),iw-720)':'min(n*$fy,ih-576)',format=gbrp,$weave" \
                -f rawvideo "$out" ;;
        esac ;;
    bark | bark-slow | bark-still)
        # Fine texture: the tree bark of a 6028x3391 photograph scaled to 1920 wide, a window
        # from (60, 200) panned as pan_of says.
        ffmpeg -nostdin -v error -y -loop 1 -i "$bark" -frames:v "$frames" \
            -vf "scale=1920:-2,crop=640:360:'60+n*$dx':'200+n*$dy',format=gbrp" \
            -f rawvideo "$out" ;;
    *)
        # Scaled to 1280 wide and panned as pan_of says (NAME-still, NAME-slow: the photograph NAME).
        local photo=${c%-still}
        ffmpeg -nostdin -v error -y -loop 1 -i "$photos/${photo%-slow}.jpg" -frames:v "$frames" \
            -vf "scale=1280:-2,crop=640:360:'min(n*$dx,iw-640)':'min(n*$dy,ih-360)',format=gbrp" \
            -f rawvideo "$out" ;;
    esac
}
export -f make_clean pan_of is_interlaced size_of
export work size frames photos bark camera bin cut_from cut_to
# The cut and the fade are made from two of the other clips, after them.
printf '%s\n' $contents | grep -vx 'cut\|fade' | xargs -P "$jobs" -I{} bash -c 'make_clean {}'
for c in cut fade; do
    case " $contents " in *" $c "*) make_clean "$c" ;; esac
done
for c in $contents; do
    for s in $seeds; do
        damage="$damage_kinds"
        is_interlaced "$c" && damage=$tape_kinds
        for k in $damage; do
            case "$k" in
            *-bare | tape-*) how="--kind ${k%-bare} --no-grain" ;;
            *) how="--kind $k" ;;
            esac
            echo "$bin/damage_clip --size $(size_of "$c") $how --seed $s --input $work/clips/$c.clean --output $work/clips/$c.$k.$s"
        done
    done
done | xargs -P "$jobs" -I{} bash -c '{}'

# One filter on one clip: run_filter ID IN OUT
run_filter() {
    local id=$1 in=$2 out=$3 size=${4:-$size} how
    how=$(how_of "$id")
    case "$how" in
    ours:*)
        # shellcheck disable=SC2086
        "$bin/quality_filter" --size "$size" ${how#ours:} --input "$in" --output "$out" 2>/dev/null ;;
    ff:*)
        ffmpeg -nostdin -v error -y -threads 1 -filter_threads 1 -f rawvideo -pix_fmt gbrp \
            -s "$size" -i "$in" -vf "${how#ff:}" -f rawvideo -pix_fmt gbrp "$out" ;;
    ffyuv:*)
        ffmpeg -nostdin -v error -y -threads 1 -filter_threads 1 -f rawvideo -pix_fmt yuv444p \
            -s "$size" -i "$in" -vf "${how#ffyuv:}" -f rawvideo -pix_fmt yuv444p "$out" ;;
    ffyuvx:*)
        # A graph of several streams: its output cut at the clip's length, frames as they come.
        ffmpeg -nostdin -v error -y -threads 1 -filter_threads 1 -f rawvideo -pix_fmt yuv444p \
            -s "$size" -i "$in" -filter_complex "${how#ffyuvx:}" -frames:v "$frames" \
            -fps_mode passthrough -f rawvideo -pix_fmt yuv444p "$out" ;;
    esac
}
# One measurement: measure_one CONTENT SEED KIND ID -> a results line
measure_one() {
    local c=$1 s=$2 k=$3 id=$4 in ref out csize
    csize=$(size_of "$c")
    in="$work/clips/$c.$k.$s"
    ref="$work/clips/$c.grain.$s"
    if [ "$k" = clean ]; then in="$work/clips/$c.clean"; ref=$in; fi
    case "$k" in *-bare | tape-*) ref="$work/clips/$c.clean" ;; esac
    out="$work/out/$c.$k.$s.$id"
    run_filter "$id" "$in" "$out" "$csize"
    printf '%s\t%s\t%s\t%s\t%s\n' "$c" "$s" "$k" "$id" \
        "$("$bin/quality_measure" --size "$csize" --reference "$ref" --input "$in" --output "$out")"
    # The outputs of the crops' frame are kept; the rest is removed as it is measured.
    if [ "$round3" = 1 ]; then
        [ "$s" = "${seeds%% *}" ] && [ "$id" = "$(crop_filter_of "$c")" ] && return 0
    elif [ "$k" = standard ] && { [ "$id" = repair ] || [ "$id" = none ]; }; then
        return 0
    fi
    rm -f "$out"
}
# The third round's crops show the default: the interlaced repair on interlaced clips.
crop_filter_of() { if is_interlaced "$1"; then echo repairti; else echo repairt; fi; }
export -f how_of run_filter measure_one crop_filter_of kinds_of
export filter_table round3 seeds kinds tape_kinds

ids=$(printf '%s\n' "$filter_table" | cut -d'|' -f1)
echo "== filters: $(echo $ids | wc -w) on $(echo $contents | wc -w) contents x $(echo $seeds | wc -w) seeds x $(echo $kinds | wc -w) kinds"
# The clean clip is the same for every seed: it is filtered once, with the first. Filtering
# by field is for interlaced clips only.
for c in $contents; do for s in $seeds; do for k in $(kinds_of "$c"); do for id in $ids; do
    [ "$k" = clean ] && [ "$s" != "${seeds%% *}" ] && continue
    case "$id" in repairtf | repairti) is_interlaced "$c" || continue ;; esac
    echo "$c $s $k $id"
done; done; done; done | xargs -P "$jobs" -L 1 bash -c 'measure_one "$@"' _ >"$work/results.tsv"

speed_tsv="$work/speed.tsv"
: >"$speed_tsv"
if [ "$speed" = 1 ]; then
    echo "== speed (one after the other, best of 3: the first content's standard clip, 20 times)"
    first=${contents%% *}
    seed=${seeds%% *}
    speed_clip="$work/clips/$first.standard.$seed"
    loops=20
    speed_frames=$((frames * loops))
    # One process over the clip 20 times, its output discarded: ffmpeg reads the file 20
    # times, quality_filter filters it 20 times in memory.
    speed_run() { # id
        local how
        how=$(how_of "$1")
        case "$how" in
        ours:*)
            # shellcheck disable=SC2086
            "$bin/quality_filter" --size "$size" ${how#ours:} --repeat "$loops" --input "$speed_clip" \
                --output /dev/null 2>/dev/null ;;
        ff:* | ffyuv:*)
            local format=gbrp
            [ "${how%%:*}" = ffyuv ] && format=yuv444p
            ffmpeg -nostdin -v error -threads 1 -filter_threads 1 -stream_loop $((loops - 1)) \
                -f rawvideo -pix_fmt "$format" -s "$size" -i "$speed_clip" -vf "${how#*:}" -f null - ;;
        esac
    }
    time_of() { # id -> best wall seconds of 3
        local best="" t0 t1 t
        for _ in 1 2 3; do
            t0=$(date +%s.%N)
            speed_run "$1"
            t1=$(date +%s.%N)
            t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
            if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
        done
        echo "$best"
    }
    # Baselines: the same process with no filter (ours: none; ffmpeg: null).
    base_ours=$(time_of none)
    base_ff=$(filter_table="$filter_table
ffnull|ffmpeg null|ff:null" time_of ffnull)
    for id in $ids; do
        [ "$id" = none ] && continue
        t=$(time_of "$id")
        how=$(how_of "$id")
        base=$base_ff
        [ "${how%%:*}" = ours ] && base=$base_ours
        printf '%s\t%s\n' "$id" "$(awk -v t="$t" -v b="$base" -v n="$speed_frames" 'BEGIN { print (t - b) * 1000 / n }')" >>"$speed_tsv"
    done
    # The native library alone: repair, spatial and temporal, against open band mode on the
    # same frames, best of 5.
    library_ms() {
        local total=0 ms c
        for c in $contents; do
            ms=$("$bin/quality_filter" --size "$size" --filter "$1" $2 --repeat 5 \
                --input "$work/clips/$c.standard.$seed" --output /dev/null 2>&1 >/dev/null | awk '{ print $2 }')
            total=$(awk -v a="$total" -v b="$ms" 'BEGIN { print a + b }')
        done
        echo "$total"
    }
    open_ms=$(library_ms open "")
    repair_ms=$(library_ms repair "$repair_args")
    temporal_ms=$(library_ms repair "--temporal $repair_args")
    printf 'library\t%s\t%s\t%s\n' "$open_ms" "$repair_ms" "$temporal_ms" >>"$speed_tsv"
fi

doc="$root/docs/quality.md"
marker='<!-- Everything below this line is written by scripts/quality.sh. -->'
marker3='<!-- The third round'"'"'s results below are written by scripts/quality.sh --third-round. -->'
# The doc up to and including a marker line: upto MARKER
upto() { sed "/^$(printf '%s' "$1" | sed 's/[][\/.*^$]/\\&/g')\$/q" "$doc"; }
# The doc from a marker line on (nothing when it has none): from MARKER
from() { awk -v m="$1" '$0 == m { on = 1 } on' "$doc"; }
mkdir -p "$root/docs/quality"
crop_frame=$((frames / 2))

if [ "$round3" = 1 ]; then
    progressive=$(for c in $contents; do is_interlaced "$c" || printf '%s ' "$c"; done)
    tables=$(awk -F'\t' -v progressive="$progressive" -v interlaced="$interlaced" \
        -v table="$filter_table" -v kinds="${kinds% grain clean}" -v tapekinds="$tape_kinds" \
        -v moving="$moving" -v still="$(printf '%s\n' $progressive | grep -- '-still$' | tr '\n' ' ')" \
        -f "$root/scripts/quality_round3_tables.awk" "$work/results.tsv")
    # Per kind, the content where the default is furthest behind the best peer (the tables'
    # "crop" lines): damaged, the default's output, the reference, a crop of the middle frame.
    crops=$(printf '%s\n' "$tables" | awk -F'\t' '$1 == "crop" { print $2, $3 }')
    tables=$(printf '%s\n' "$tables" | awk -F'\t' '$1 != "crop"')
    if [ "$tune" = 1 ]; then
        printf '%s\n' "$tables"
        exit 0
    fi
    echo "== crops (docs/quality/third-round-*.png)"
    crop_list=""
    while read -r c k; do
        [ -n "$c" ] || continue
        in="$work/clips/$c.$k.${seeds%% *}" ref="$work/clips/$c.clean"
        [ "$k" = clean ] && in=$ref
        case "$k" in *-bare | tape-* | clean) ;; *) ref="$work/clips/$c.grain.${seeds%% *}" ;; esac
        out="$work/out/$c.$k.${seeds%% *}.$(crop_filter_of "$c")"
        [ -s "$out" ] || continue
        # Interlaced: 360x288 from (180, 144), doubled so that each row shows; else 320x180.
        pick="select=eq(n\,$crop_frame),crop=320:180:160:150"
        is_interlaced "$c" && pick="select=eq(n\,$crop_frame),crop=360:288:180:144,scale=720:576:flags=neighbor"
        ffmpeg -nostdin -v error -y \
            -f rawvideo -pix_fmt gbrp -s "$(size_of "$c")" -i "$in" \
            -f rawvideo -pix_fmt gbrp -s "$(size_of "$c")" -i "$out" \
            -f rawvideo -pix_fmt gbrp -s "$(size_of "$c")" -i "$ref" \
            -filter_complex "[0]$pick[a];[1]$pick[b];[2]$pick[c];[a][b][c]hstack=3,format=rgb24" \
            -frames:v 1 "$root/docs/quality/third-round-$k.png"
        crop_list="$crop_list $c:$k"
    done <<<"$crops"
    grep -qF "$marker" "$doc" || printf '\n%s\n' "$marker" >>"$doc"
    {
        if grep -qF "$marker3" "$doc"; then upto "$marker3"; else cat "$doc"; printf '\n%s\n' "$marker3"; fi
        echo
        echo "### The third round: after tuning"
        echo
        echo "One run of \`scripts/quality.sh --third-round\` ($(date -u +%Y-%m-%d), ffmpeg $(ffmpeg -version | awk 'NR == 1 { print $3 }'), $frames frames; progressive clips $size, interlaced 720x576; seeds $seeds, figures averaged over the seeds per content)."
        echo
        printf '%s\n' "$tables"
        echo
        echo "#### Worst cases before and after"
        echo
        echo "Frame $crop_frame of seed ${seeds%% *}, per kind the content where the default is furthest behind the best peer: damaged, the default's output (the repair's interlaced mode on interlaced clips), the reference. Progressive: a 320x180 crop from (160, 150); interlaced: a 360x288 crop from (180, 144) shown twice its size."
        echo
        for ck in $crop_list; do
            echo "**${ck#*:}** on ${ck%%:*}"
            echo
            echo "![${ck#*:} on ${ck%%:*}: damaged, the default's output, reference](quality/third-round-${ck#*:}.png)"
            echo
        done
    } >"$doc.new"
    mv "$doc.new" "$doc"
    echo "== written: docs/quality.md (the third round), docs/quality/third-round-*.png"
    exit 0
fi

tables=$(awk -F'\t' -v contents="$contents" -v table="$filter_table" -v speedfile="$speed_tsv" \
    -v kinds="$kinds" -v moving="$moving" \
    -f "$root/scripts/quality_tables.awk" "$work/results.tsv")

if [ "$tune" = 1 ]; then
    printf '%s\n' "$tables"
    exit 0
fi

echo "== crops (docs/quality/)"
for c in $contents; do
    # Damaged, repaired and the reference, a 320x180 crop of the middle frame each.
    ffmpeg -nostdin -v error -y \
        -f rawvideo -pix_fmt gbrp -s "$size" -i "$work/clips/$c.standard.1" \
        -f rawvideo -pix_fmt gbrp -s "$size" -i "$work/out/$c.standard.1.repair" \
        -f rawvideo -pix_fmt gbrp -s "$size" -i "$work/clips/$c.grain.1" \
        -filter_complex "[0]select=eq(n\,$crop_frame),crop=320:180:160:150[a];[1]select=eq(n\,$crop_frame),crop=320:180:160:150[b];[2]select=eq(n\,$crop_frame),crop=320:180:160:150[c];[a][b][c]hstack=3,format=rgb24" \
        -frames:v 1 "$root/docs/quality/$c.png"
done

if ! grep -qF "$marker" "$doc"; then
    printf '\n%s\n' "$marker" >>"$doc"
fi
third_part=$(from "$marker3")
{
    upto "$marker"
    echo
    echo "## Results"
    echo
    echo "One run of \`scripts/quality.sh\` ($(date -u +%Y-%m-%d), ffmpeg $(ffmpeg -version | awk 'NR == 1 { print $3 }'), $frames frames of $size, seed 1)."
    echo
    printf '%s\n' "$tables"
    echo
    echo "### Before and after"
    echo
    echo "Frame $crop_frame, a 320x180 crop from (160, 150): standard damage, the repair mode's output, the reference."
    echo
    for c in $contents; do
        echo "**$c**"
        echo
        echo "![$c: damaged, repaired, reference](quality/$c.png)"
        echo
    done
    # The third round's results stay as its own run wrote them.
    [ -z "$third_part" ] || printf '\n%s\n' "$third_part"
} >"$doc.new"
mv "$doc.new" "$doc"
echo "== written: docs/quality.md, docs/quality/*.png"

# Then the third round's part, on the same clips.
third=(--third-round --frames "$frames" --jobs "$jobs" --work "$work")
[ -n "$repair_spec" ] && third+=(--repair "$repair_spec")
[ -n "$seeds_opt" ] && third+=(--seeds "$seeds_opt")
"$root/scripts/quality.sh" "${third[@]}"
