#!/usr/bin/env bash
# torvane's cases, one group per run: clips made with ffmpeg (tiny: 64x48, a few frames),
# run through torvane, and checked with ffprobe and by decoding (torvane_frame_check).
# Each group is a table, one row per case.
#
#   TORVANE=... FRAME_CHECK=... [FRAME_HOST=...] [FAILING_CALL=...] torvane_cases.sh GROUP
#
# Exit status 0 when every row passed, 1 when one failed, 77 when the group cannot run
# here (the module group without FRAME_HOST).
set -uo pipefail

group=${1:?usage: torvane_cases.sh GROUP}
: "${TORVANE:?}" "${FRAME_CHECK:?}"

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-cases.XXXXXX")
cleanup() {
    if [ -d "$work/prefix" ]; then
        WINEPREFIX="$work/prefix" TMPDIR="$work/prefix-tmp" timeout 20 wineserver -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# torvane itself must need no temporary folder: anything it leaves here is a fault.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"

row=""
failures=0
fail() {
    echo "FAIL [$row] $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok   [$row]"; }

trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    s=${s%"${s##*[![:space:]]}"}
    printf '%s' "$s"
}

# make_clip FILE FFMPEG-ARGS...: an input made by ffmpeg, losslessly unless told otherwise.
make_clip() {
    local out=$1
    shift
    ffmpeg -v error -nostdin -y "$@" "$out" || { fail "ffmpeg could not make $out"; return 1; }
}

# The source every clip starts from: moving test pictures with fine noise, 10 frames, of
# any size (the test source itself makes even sizes only), yuv420p unless told.
noisy() {
    local size=${1:-64x48} format=${2:-yuv420p}
    local width=${size%x*} height=${size#*x}
    printf 'testsrc2=s=%dx%d:r=25:d=0.4,format=gbrp,crop=%d:%d:0:0,noise=alls=30:allf=t,format=%s' \
        $(((width + 1) / 2 * 2)) $(((height + 1) / 2 * 2)) "$width" "$height" "$format"
}

# A smooth picture with one-row streaks, bright and dark, and a dark dot: what the repair
# mode is for (noise everywhere is busy texture to it, and stays).
streaky() {
    local size=${1:-64x48} format=${2:-yuv420p}
    printf 'gradients=s=%s:r=25:d=0.4:c0=0x405060:c1=0x8090a0:nb_colors=2,format=gbrp,%s,%s,%s,format=%s' \
        "$size" "drawbox=x=6:y=17:w=40:h=1:color=white:t=fill" \
        "drawbox=x=12:y=30:w=30:h=1:color=0x101010:t=fill" \
        "drawbox=x=50:y=9:w=1:h=1:color=black:t=fill" "$format"
}

# A noisy clip in FORMAT, by CODEC (FFV1 unless told); with alpha=yes its alpha plane
# carries a picture of its own.
make_format_clip() {
    local out=$1 format=$2 alpha=$3 size=${4:-64x48} codec=${5:-ffv1}
    if [ "$alpha" = yes ]; then
        make_clip "$out" -filter_complex \
            "$(noisy "$size" gbrp)[c];testsrc=s=$size:r=25:d=0.4,format=gray[a];[c][a]alphamerge,format=$format" \
            -c:v "$codec"
    else
        make_clip "$out" -f lavfi -i "$(noisy "$size" "$format")" -c:v "$codec"
    fi
}

# make_hdr_clip FILE: 10-bit HEVC whose frames carry HDR10's mastering display and light
# levels (as SEI, which the decoder gives as frame side data; the stream states none).
make_hdr_clip() {
    make_clip "$1" -f lavfi -i "$(noisy 64x48 yuv420p10le)" -c:v libx265 \
        -x265-params "log-level=error:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400" \
        -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc
}

tv() { timeout 120 "$TORVANE" "$@" </dev/null; }

probe() { ffprobe -v error "$@" -of default=noprint_wrappers=1; }

# Nothing but finished files in a folder: no temporary name of torvane's left behind.
check_no_leftovers() {
    local leftover
    leftover=$(find "$work" "$TMPDIR" -name '*.torvane-*' -print -quit)
    [ -z "$leftover" ] || fail "left behind: $leftover"
    [ -z "$(ls -A "$TMPDIR")" ] || fail "left in the temporary folder: $(ls -A "$TMPDIR")"
}

replaced_count() { sed -n 's/.*; \([0-9]*\) samples replaced$/\1/p' <<<"$1"; }

# --- lossless: every sample not replaced equals the decoded input, the replaced ones the
# engine's output (torvane_frame_check runs the native library plane by plane for that).
group_lossless() {
    # name | pixel format | alpha | size | OUT's extension | torvane options | the native library's thresholds in the plane's own units
    while IFS='|' read -r -u 3 name format alpha size ext options expect; do
        row=$(trim "$name")
        format=$(trim "$format") alpha=$(trim "$alpha") size=$(trim "$size") ext=$(trim "$ext")
        local in="$work/$row.mkv" out="$work/$row-out.$ext" checked codec=ffv1
        # Byte orders FFV1 cannot store travel as raw video in NUT, both ways.
        if [[ $options == *"--codec rawvideo"* ]]; then
            in="$work/$row.nut" codec=rawvideo
        fi
        if [[ $row == *-repair ]]; then
            make_clip "$in" -f lavfi -i "$(streaky "$size" "$format")" -c:v "$codec" || continue
        else
            make_format_clip "$in" "$format" "$alpha" "$size" "$codec" || continue
        fi
        # shellcheck disable=SC2086 # the options are words
        tv --quiet $options "$in" "$out" || { fail "torvane failed ($?)"; continue; }
        [ "$(probe -select_streams v:0 -show_entries stream=pix_fmt "$out")" = "pix_fmt=$format" ] ||
            fail "pixel format not kept: $(probe -select_streams v:0 -show_entries stream=pix_fmt "$out")"
        local thresholds=()
        for t in $expect; do
            case $t in
            --*) thresholds+=("$t") ;;
            *=*) thresholds+=(--threshold "$t") ;;
            *) thresholds+=("$t") ;;
            esac
        done
        if ! checked=$("$FRAME_CHECK" filtered "$in" "$out" "${thresholds[@]}"); then
            fail "$checked"
            continue
        fi
        [ "$(replaced_count "$checked")" -gt 0 ] || { fail "nothing replaced: the row tests nothing"; continue; }
        pass
    done 3<<'EOF'
yuv422p10    | yuv422p10le | no  | 64x48 | mkv | --mode open                             | 0=96 1=64 2=64
yuv420p      | yuv420p     | no  | 64x48 | nut | --mode open --threads 1                 | 0=24 1=16 2=16
yuv420p-odd  | yuv420p     | no  | 63x47 | mkv | --mode open --cb 5 --cr 50              | 0=24 1=5 2=50
yuv444p12    | yuv444p12le | no  | 64x48 | mov | --mode closed --luma 10 --chroma 20     | 0=160 1=320 2=320 --mode closed
yuv422p10-repair | yuv422p10le | no | 64x48 | mkv | --mode repair                      | 0=96 1=64 2=64 --mode repair
yuva444p10   | yuva444p10le| yes | 64x48 | mkv | --mode open                             | 0=96 1=64 2=64
gbrp16       | gbrp16le    | no  | 64x48 | mov | --mode open --red 10 --blue 40          | 0=6144 1=10240 2=2560
gray         | gray        | no  | 64x48 | avi | --mode open --luma 40                   | 0=40
gray16       | gray16le    | no  | 64x48 | mkv | --mode open                             | 0=6144
bgra-alpha   | bgra        | yes | 64x48 | mkv | --mode open                             | 0=32 1=24 2=24 --untouched 3
bgr0         | bgr0        | no  | 64x48 | nut | --mode open --green 0 --blue 50         | 0=50 1=0 2=24 --untouched 3
rgba-alpha   | rgba        | yes | 64x48 | nut | --mode open --codec rawvideo --red 40   | 0=40 1=24 2=32 --untouched 3
argb-alpha   | argb        | yes | 64x48 | nut | --mode open --codec rawvideo --blue 10  | 1=24 2=24 3=10 --untouched 0
0bgr         | 0bgr        | no  | 63x47 | nut | --mode open --codec rawvideo            | 1=32 2=24 3=24 --untouched 0
EOF
}

# --- default_mode: without --mode torvane repairs; a threshold without --mode asks for the
# band rule, which runs open with a note that says so.
group_default_mode() {
    make_clip "$work/streaky.mkv" -f lavfi -i "$(streaky 64x48 yuv422p10le)" -c:v ffv1 || return
    make_clip "$work/noisy.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    make_clip "$work/noisy-rgb.mkv" -f lavfi -i "$(noisy 64x48 bgr0)" -c:v ffv1 || return
    local note="without --mode: the open band"
    # name | input | torvane options | torvane_frame_check filtered's options (a plane without
    # a threshold is not filtered, whatever the mode) | the note: yes or no
    while IFS='|' read -r -u 3 name input options expect noted; do
        row=$(trim "$name")
        input=$(trim "$input") noted=$(trim "$noted")
        local out="$work/$row-out.mkv" messages checked expected=()
        # shellcheck disable=SC2086 # the options are words
        messages=$(tv $options "$work/$input" "$out" 2>&1 >/dev/null) ||
            { fail "torvane failed: $messages"; continue; }
        for word in $expect; do
            case $word in
            *=*) expected+=(--threshold "$word") ;;
            *) expected+=("$word") ;;
            esac
        done
        local count
        count=$(grep -cF -- "$note" <<<"$messages")
        if ! checked=$("$FRAME_CHECK" filtered "$work/$input" "$out" "${expected[@]}"); then
            fail "$checked"
        elif [ "$(replaced_count "$checked")" -eq 0 ]; then
            fail "nothing replaced: the row tests nothing"
        elif [ "$noted" = yes ] && [ "$count" != 1 ]; then
            fail "note \"$note\" shown $count times in: $messages"
        elif [ "$noted" = no ] && [ -n "$messages" ]; then
            fail "printed: $messages"
        else
            pass
        fi
    done 3<<'EOF'
no-mode-repairs     | streaky.mkv   |                      | --mode repair 0=96 1=64 2=64   | no
repair-setting      | streaky.mkv   | --run-length 10      | --mode repair 0=96 1=64 2=64   | no
luma-means-open     | noisy.mkv     | --luma 30            | --mode open 0=30 1=16 2=16     | yes
chroma-means-open   | noisy.mkv     | --chroma 8           | --mode open 0=24 1=8 2=8       | yes
red-means-open      | noisy-rgb.mkv | --red 10             | --mode open 0=32 1=24 2=10 --untouched 3 | yes
quiet-hides-note    | noisy.mkv     | --quiet --luma 30    | --mode open 0=30 1=16 2=16     | no
mode-open-no-note   | noisy.mkv     | --mode open --luma 30 | --mode open 0=30 1=16 2=16    | no
EOF
}

# --- kept: what torvane carries over, compared between input and output with ffprobe.
group_kept() {
    printf '1\n00:00:00,000 --> 00:00:00,200\nfirst\n\n2\n00:00:00,200 --> 00:00:00,400\nsecond\n' \
        >"$work/subtitles.srt"
    printf ';FFMETADATA1\ntitle=Tape 7\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=200\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=200\nEND=400\ntitle=Two\n' \
        >"$work/chapters.txt"
    printf 'not really a font' >"$work/font.ttf"
    make_clip "$work/cover.png" -f lavfi -i testsrc=s=32x24:d=0.04 -frames:v 1 || return
    local base="$work/base.mkv"
    make_clip "$base" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    # A display matrix comes only by stream copy: encoding with rotate=90 writes the identity.
    make_clip "$work/rotated.mov" -i "$base" -c copy -metadata:s:v:0 rotate=90 || return
    # Frames 1/30 s apart, then 1/10 s.
    local vfr='setpts=if(lt(N\,5)\,N/30\,5/30+(N-5)/10)/TB'

    # name | clip: ffmpeg options after the noisy source, words without quotes (@ marks the work
    # folder, VFR the variable frame rate), or a file of the work folder | clip's extension | ffprobe options compared | OUT's extension
    while IFS='|' read -r -u 3 name clip inext entries ext; do
        row=$(trim "$name")
        clip=$(trim "$clip") inext=$(trim "$inext") ext=$(trim "$ext")
        local in="$work/$row.$inext" out="$work/$row-out.$ext"
        if [ -f "$work/$clip" ]; then
            in="$work/$clip"
        else
            local words=() args=()
            read -ra words <<<"$clip"
            for word in "${words[@]}"; do
                word=${word//@/$work}
                args+=("${word//VFR/$vfr}")
            done
            make_clip "$in" -f lavfi -i "$(noisy)" "${args[@]}" || continue
        fi
        tv --quiet "$in" "$out" || { fail "torvane failed ($?)"; continue; }
        local before after
        # shellcheck disable=SC2086
        before=$(probe $entries "$in")
        # shellcheck disable=SC2086
        after=$(probe $entries "$out")
        if [ -z "$before" ]; then
            fail "the clip has none of: $entries"
        elif [ "$before" != "$after" ]; then
            fail "$(diff <(echo "$before") <(echo "$after") | head -8 | tr '\n' ' ')"
        else
            pass
        fi
    done 3<<'EOF'
colour-709     | -c:v ffv1 -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv | mkv | -select_streams v:0 -show_entries stream=color_range,color_space,color_transfer,color_primaries | mkv
colour-601-pc  | -pix_fmt yuvj422p -c:v ffv1 -color_primaries smpte170m -colorspace smpte170m -color_range pc | mkv | -select_streams v:0 -show_entries stream=pix_fmt,color_range,color_space,color_primaries | mkv
colour-mov     | -c:v ffv1 -color_primaries bt709 -colorspace bt709 | mkv | -select_streams v:0 -show_entries stream=color_space,color_primaries | mov
siting-mp4     | -c:v ffv1 -chroma_sample_location topleft        | mkv | -select_streams v:0 -show_entries stream=chroma_location | mp4
field-order-mov | -c:v ffv1 -field_order tb                       | mkv | -select_streams v:0 -show_entries stream=field_order | mov
aspect         | -vf setsar=16/15 -c:v ffv1                       | mkv | -select_streams v:0 -show_entries stream=sample_aspect_ratio | mkv
aspect-mov     | -vf setsar=8/9 -c:v ffv1                         | mov | -select_streams v:0 -show_entries stream=sample_aspect_ratio | mov
field-order    | -c:v ffv1 -field_order bb                        | mkv | -select_streams v:0 -show_entries stream=field_order | mkv
vfr            | -vf VFR -fps_mode passthrough -c:v ffv1          | mkv | -select_streams v:0 -show_entries packet=pts_time | mkv
vfr-mov        | -vf VFR -fps_mode passthrough -c:v ffv1          | mkv | -select_streams v:0 -show_entries packet=pts_time | mov
start-offset   | -vf setpts=PTS+2/TB -c:v ffv1                    | mkv | -select_streams v:0 -show_entries packet=pts_time | mkv
streams        | -f lavfi -i sine=d=0.4 -i @/subtitles.srt -map 0 -map 1 -map 2 -c:v ffv1 -c:a flac -c:s srt | mkv | -show_entries stream=index,codec_type,codec_name | mkv
audio-copied   | -f lavfi -i sine=d=0.4 -map 0 -map 1 -c:v ffv1 -c:a aac      | mkv | -select_streams a -show_entries packet=pts_time,duration_time,size:stream=codec_name | mkv
audio-into-mov | -f lavfi -i sine=d=0.4 -map 0 -map 1 -c:v ffv1 -c:a aac      | mkv | -select_streams a -show_entries packet=size:stream=codec_name | mov
subtitles-copied | -i @/subtitles.srt -map 0 -map 1 -c:v ffv1 -c:s srt | mkv | -select_streams s -show_entries packet=pts_time,size | mkv
chapters       | -i @/chapters.txt -map 0 -map_metadata 1 -map_chapters 1 -c:v ffv1 | mkv | -show_chapters -show_entries format_tags=title | mkv
stream-tags    | -c:v ffv1 -metadata:s:v:0 language=fin -metadata:s:v:0 title=Camera -disposition:v:0 default | mkv | -select_streams v:0 -show_entries stream_tags=language,title:stream_disposition=default | mkv
rotation       | rotated.mov                                      | mov | -select_streams v:0 -show_entries stream_side_data=rotation | mov
timecode       | -c:v ffv1 -timecode 01:00:00:00                  | mov | -show_entries stream=codec_type,codec_tag_string:stream_tags=timecode | mov
attachment     | -attach @/font.ttf -metadata:s:t mimetype=application/x-truetype-font -c:v ffv1 | mkv | -show_entries stream=codec_type:stream_tags=filename,mimetype | mkv
cover-mp4-mkv  | -i @/cover.png -map 0 -map 1 -c:v:0 libx264 -c:v:1 png -disposition:v:1 attached_pic | mp4 | -select_streams v:1 -show_entries stream=codec_name,width,height:stream_disposition=attached_pic:packet=size | mkv
cover-mp4-mp4  | -i @/cover.png -map 0 -map 1 -c:v:0 libx264 -c:v:1 png -disposition:v:1 attached_pic | mp4 | -select_streams v:1 -show_entries stream=codec_name,width,height:stream_disposition=attached_pic:packet=size | mp4
cover-mkv-mkv  | -attach @/cover.png -metadata:s:t mimetype=image/png -c:v ffv1 | mkv | -select_streams v:1 -show_entries stream=codec_name,width,height:stream_disposition=attached_pic:stream_tags=filename,mimetype:packet=size | mkv
second-video   | -f lavfi -i testsrc=s=32x24:r=25:d=0.4 -map 0 -map 1 -c:v ffv1 | mkv | -select_streams v:1 -show_entries stream=codec_name,width,height:packet=pts_time,size | mkv
EOF
}

# --- audio: audio OUT's container cannot hold is encoded again, losslessly where the
# container has a lossless codec for it, its samples and its start kept; --audio copy
# leaves it out with a note, --audio none leaves all audio out.
# audio_samples FILE N: the decoded samples of audio stream N, exactly (as 64-bit floats).
audio_samples() { ffmpeg -v error -nostdin -i "$1" -map "0:a:$2" -c:a pcm_f64le -f f64le - | md5sum; }
group_audio() {
    local video=(-f lavfi -i "$(noisy)")
    make_clip "$work/flac.mkv" "${video[@]}" -f lavfi -i sine=d=0.4 -c:v ffv1 -c:a flac || return
    make_clip "$work/flac24.mkv" "${video[@]}" -f lavfi -i sine=d=0.4:sample_rate=48000,aformat=s32 \
        -c:v ffv1 -c:a flac -bits_per_raw_sample 24 || return
    make_clip "$work/late.mkv" "${video[@]}" -itsoffset 0.1 -f lavfi -i sine=d=0.4 -c:v ffv1 -c:a flac || return
    make_clip "$work/pcm.mkv" "${video[@]}" -f lavfi -i sine=d=0.4 -c:v ffv1 -c:a pcm_s16le || return
    make_clip "$work/float.mkv" "${video[@]}" -f lavfi -i sine=d=0.4,aformat=flt -c:v ffv1 -c:a pcm_f32le || return
    make_clip "$work/two.mkv" "${video[@]}" -f lavfi -i sine=d=0.4 -f lavfi -i sine=f=220:d=0.4 \
        -map 0 -map 1 -map 2 -c:v ffv1 -c:a:0 flac -c:a:1 aac || return
    # FFmpeg's AAC encoder starts with a priming packet, which the MP4's edit list hides.
    make_clip "$work/aac.mp4" "${video[@]}" -f lavfi -i sine=d=0.4 -f lavfi -i sine=f=220:d=0.4 \
        -map 0 -map 1 -map 2 -c:v libx264 -c:a aac || return
    # Cut by stream copy: the edit list hides audio before the cut, which starts inside a packet.
    make_clip "$work/cut.mp4" -ss 0.2 -i "$work/aac.mp4" -map 0:v -map 0:a:0 -c copy || return

    # name | input | OUT's extension | torvane options | OUT's audio codecs (- for none) | the note (- for none about audio) | audio streams whose samples OUT keeps exactly (N~: as `ffmpeg -map 0 -c copy` into OUT's container keeps them)
    while IFS='|' read -r -u 3 name input ext options codecs note exact; do
        row=$(trim "$name")
        input="$work/$(trim "$input")" ext=$(trim "$ext") codecs=$(trim "$codecs") note=$(trim "$note")
        local out="$work/$row-out.$ext" messages got starts
        # shellcheck disable=SC2086 # the options are words
        messages=$(tv --mode open $options "$input" "$out" 2>&1 >/dev/null) ||
            { fail "torvane failed: $messages"; continue; }
        got=$(probe -select_streams a -show_entries stream=codec_name "$out" | sed 's/codec_name=//' | paste -sd,)
        if [ "${got:--}" != "$codecs" ]; then
            fail "audio ${got:--}, not $codecs"
            continue
        fi
        if [ "$note" = - ]; then
            if grep -q audio <<<"$messages"; then fail "a note about audio: $messages"; continue; fi
        elif [ "$(grep -cF -- "$note" <<<"$messages")" != 1 ]; then
            fail "note \"$note\" not shown once in: $messages"
            continue
        fi
        local n lost="" reference
        for n in $exact; do
            reference=$input
            if [ "${n%\~}" != "$n" ]; then
                n=${n%\~} reference="$work/$row-copy.$ext"
                [ -f "$reference" ] || make_clip "$reference" -i "$input" -map 0 -c copy || continue 2
            fi
            [ "$(audio_samples "$reference" "$n")" = "$(audio_samples "$out" "$n")" ] || lost+=" $n"
        done
        [ -z "$lost" ] || { fail "samples of audio stream$lost changed"; continue; }
        if [ "$codecs" != - ] && starts=$(check_starts "$input" "$out") && [ -n "$starts" ]; then
            fail "$starts"
            continue
        fi
        pass
    done 3<<'EOF'
flac-mp4    | flac.mkv   | mp4 |                | alac          | cannot carry audio stream 1 (flac): encoding it as alac (lossless)      | 0
flac-mov    | flac.mkv   | mov |                | pcm_s16le     | cannot carry audio stream 1 (flac): encoding it as pcm_s16le (lossless) | 0
flac24-mp4  | flac24.mkv | mp4 |                | alac          | encoding it as alac (lossless)                                          | 0
flac24-mov  | flac24.mkv | mov |                | pcm_s24le     | encoding it as pcm_s24le (lossless)                                     | 0
late-mp4    | late.mkv   | mp4 |                | alac          | encoding it as alac (lossless)                                          | 0
late-mov    | late.mkv   | mov |                | pcm_s16le     | encoding it as pcm_s16le (lossless)                                     | 0
pcm-mp4     | pcm.mkv    | mp4 |                | alac          | cannot carry audio stream 1 (pcm_s16le): encoding it as alac (lossless) | 0
float-mp4   | float.mkv  | mp4 |                | aac           | encoding it as aac at 96 kb/s (lossy                                    |
two-mp4     | two.mkv    | mp4 |                | alac,aac      | cannot carry audio stream 1 (flac): encoding it as alac (lossless)      | 0 1
two-mov     | two.mkv    | mov | --audio encode | pcm_s16le,aac | cannot carry audio stream 1 (flac): encoding it as pcm_s16le (lossless) | 0 1
copy-mp4    | two.mkv    | mp4 | --audio copy   | aac           | cannot carry audio stream 1 (flac): it is left out                      |
copy-mov    | flac.mkv   | mov | --audio copy   | -             | cannot carry audio stream 1 (flac): it is left out                      |
none-mkv    | two.mkv    | mkv | --audio none   | -             | -                                                                       |
aac-mp4     | aac.mp4    | mp4 |                | aac,aac       | -                                                                       | 0 1
aac-mov     | aac.mp4    | mov |                | aac,aac       | -                                                                       | 0 1
aac-mkv     | aac.mp4    | mkv |                | aac,aac       | the .mkv container cannot hide what the input's edit list hides at the start of audio stream 1 (aac): its first 1024 samples (23 ms) | 0~ 1~
cut-mov     | cut.mp4    | mov |                | aac           | -                                                                       | 0
cut-mkv     | cut.mp4    | mkv |                | aac           | are played, and the packets before them, which the decoder needs |
EOF
}

# --- notes: what the output cannot carry is named, once, before any work.
group_notes() {
    local base="$work/base.mkv"
    make_clip "$base" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    make_clip "$work/rotated.mov" -i "$base" -c copy -metadata:s:v:0 rotate=90 || return
    make_clip "$work/pcm.mkv" -f lavfi -i "$(noisy)" -f lavfi -i sine=d=0.4 -f lavfi -i sine=d=0.4 \
        -map 0 -map 1 -map 2 -c:v ffv1 -c:a:0 aac -c:a:1 pcm_s16le || return
    printf '1\n00:00:00,000 --> 00:00:00,200\nfirst\n' >"$work/subtitles.srt"
    make_clip "$work/subtitled.mkv" -f lavfi -i "$(noisy)" -i "$work/subtitles.srt" -map 0 -map 1 \
        -c:v ffv1 -c:s srt || return
    make_clip "$work/nv12.nut" -f lavfi -i "$(noisy)" -pix_fmt nv12 -c:v rawvideo || return
    make_clip "$work/rgba.mkv" -f lavfi -i "$(noisy 64x48 rgba)" -c:v rawvideo || return
    make_clip "$work/rgb24.nut" -f lavfi -i "$(noisy 64x48 rgb24)" -c:v rawvideo || return
    make_clip "$work/range.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 -color_range pc -colorspace bt709 || return
    make_clip "$work/woven.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 -field_order tt || return
    make_hdr_clip "$work/hdr.mkv" || return
    make_clip "$work/sited.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 -chroma_sample_location left || return
    make_clip "$work/mjpeg.mov" -f lavfi -i "$(noisy 64x48 yuvj422p)" -c:v mjpeg -chroma_sample_location center || return
    make_clip "$work/cover.png" -f lavfi -i testsrc=s=32x24:d=0.04 -frames:v 1 || return
    make_clip "$work/covered.mp4" -f lavfi -i "$(noisy)" -i "$work/cover.png" -map 0 -map 1 \
        -c:v:0 libx264 -c:v:1 png -disposition:v:1 attached_pic || return
    make_clip "$work/two-videos.mkv" -f lavfi -i "$(noisy)" -f lavfi -i "$(noisy 32x24)" -map 0 -map 1 -c:v ffv1 || return

    # name | input | OUT's extension | the note | the output's video pixel format, when checked
    while IFS='|' read -r -u 3 name input ext note format; do
        row=$(trim "$name")
        input=$(trim "$input") ext=$(trim "$ext") note=$(trim "$note") format=$(trim "$format")
        local out="$work/$row-out.$ext" messages
        messages=$(tv "$work/$input" "$out" 2>&1 >/dev/null) || { fail "torvane failed: $messages"; continue; }
        local count
        count=$(grep -cF -- "$note" <<<"$messages")
        if [ "$count" != 1 ]; then
            fail "note \"$note\" shown $count times in: $messages"
        elif [ -n "$format" ] &&
            [ "$(probe -select_streams v:0 -show_entries stream=pix_fmt "$out")" != "pix_fmt=$format" ]; then
            fail "output not in $format"
        else
            pass
        fi
    done 3<<'EOF'
rotation-mkv  | rotated.mov   | mkv | cannot carry the video's rotation (90 degrees)  |
pcm-in-mp4    | pcm.mkv       | mp4 | cannot carry audio stream 2 (pcm_s16le)         | yuv420p
srt-in-avi    | subtitled.mkv | avi | cannot carry subtitle stream 1 (subrip)         |
nv12          | nv12.nut      | mkv | takes no nv12: converting to yuv420p            | yuv420p
rgba-to-ffv1  | rgba.mkv      | mkv | ffv1 cannot store rgba: writing bgra            | bgra
alpha-in-mp4  | rgba.mkv      | mp4 | writing yuv444p by the bt709 matrix, tv range, and the alpha is lost | yuv444p
rgb24-to-ffv1 | rgb24.nut     | mkv | takes no rgb24: converting to bgr0, and writing that | bgr0
range-in-mov  | range.mkv     | mov | cannot carry the colour range (pc) of ffv1      |
tags-in-avi   | range.mkv     | avi | cannot carry the colour tags (matrix bt709      |
fields-in-nut | woven.mkv     | nut | cannot carry the field order                    |
hdr-in-nut    | hdr.mkv       | nut | cannot carry the HDR mastering display and light levels |
siting-in-mov | sited.mkv     | mov | cannot carry the chroma siting (left) of ffv1   |
siting-in-avi | sited.mkv     | avi | cannot carry the chroma siting (left) of ffv1   |
siting-422-mp4 | mjpeg.mov    | mp4 | cannot carry the chroma siting (center) of libx264 video, and h264 stores it for 4:2:0 only | yuvj422p
cover-in-mov  | covered.mp4   | mov | cannot carry video stream 1 (png) as a cover picture |
second-video  | two-videos.mkv | mkv | video stream 1 (ffv1) is copied as it is, not cleaned |
EOF
}

# check_refusal GOT STATUS MESSAGE MESSAGES: a run that exited with GOT and printed MESSAGES
# ended with STATUS, said MESSAGE and left no output (x-out...) and no temporary file. A
# wrong command line (status 2) is told one way, wherever it is found: "torvane: what is
# wrong", then "Try torvane --help.", and nothing else.
check_refusal() {
    local got=$1 status=$2 message=$3 messages=$4 tool=${5:-torvane}
    if [ "$got" != "$status" ]; then
        fail "status $got, not $status: $messages"
    elif ! grep -qF -- "$message" <<<"$messages"; then
        fail "no \"$message\" in: $messages"
    elif [ "$status" = 2 ] && { [[ $messages != "$tool: "* ]] ||
        [ "$(tail -n +2 <<<"$messages")" != "Try $tool --help." ]; }; then
        fail "not told as a wrong command line: $messages"
    elif [ -n "$(find "$work" -maxdepth 2 -name 'x-out*' -print -quit)" ]; then
        fail "an output was written"
    else
        pass
    fi
    find "$work" -maxdepth 2 -name 'x-out*' -prune -exec rm -rf -- {} +
    check_no_leftovers
}

# --- refused: an input or output that cannot work ends with its own status and message,
# before any decoding, leaving nothing behind.
group_refused() {
    make_clip "$work/good.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    make_clip "$work/odd.mkv" -f lavfi -i "$(noisy 63x47)" -c:v ffv1 || return
    make_clip "$work/bgra.mkv" -f lavfi -i "$(noisy 64x48 bgra)" -c:v ffv1 || return
    make_clip "$work/audio.mka" -f lavfi -i sine=d=0.4 -c:a flac || return
    make_clip "$work/no-frames.mkv" -f lavfi -i "$(noisy)" -f lavfi -i sine=d=0.4 -vf select=0 \
        -c:v ffv1 -c:a flac || return
    echo "not a video" >"$work/text.mkv"
    mkdir -p "$work/folder.mkv"
    printf '%s\n' "$work/good.mkv" >"$work/list.txt"

    # name | status | message | arguments (@ marks the work folder; "batch ..." runs
    # torvane batch, which tells its refusals as "torvane batch")
    while IFS='|' read -r -u 3 name status message arguments; do
        row=$(trim "$name")
        status=$(trim "$status") message=$(trim "$message")
        arguments=${arguments//@/$work}
        local messages tool=torvane
        [[ $(trim "$arguments") != "batch "* ]] || tool="torvane batch"
        # shellcheck disable=SC2086
        messages=$(tv $arguments 2>&1 >/dev/null)
        check_refusal $? "$status" "$message" "$messages" "$tool"
    done 3<<'EOF'
unknown-extension | 6 | cannot tell the output format   | @/good.mkv @/x-out.xyz
odd-size-h264     | 6 | must be a multiple of 2          | @/odd.mkv @/x-out.mp4
ffv1-in-mp4       | 6 | cannot hold ffv1                 | @/good.mkv @/x-out.mp4 --codec ffv1
no-such-encoder   | 6 | no video encoder named nosuch    | @/good.mkv @/x-out.mkv --codec nosuch
missing-folder    | 6 | cannot write into the folder     | @/good.mkv @/none/x-out.mkv
output-is-folder  | 6 | is a folder                      | @/good.mkv @/folder.mkv
output-is-input   | 6 | the output is the input          | @/good.mkv @/good.mkv
missing-input     | 3 | cannot read                      | @/none.mkv @/x-out.mkv
not-a-video       | 3 | cannot read                      | @/text.mkv @/x-out.mkv
audio-only        | 4 | has no video stream              | @/audio.mka @/x-out.mkv
no-frames         | 7 | no frames                        | @/no-frames.mkv @/x-out.mkv
unknown-option    | 2 | --bogus                          | @/good.mkv @/x-out.mkv --bogus
threshold-range   | 2 | --luma                           | @/good.mkv @/x-out.mkv --luma 256
red-on-yuv        | 2 | the video is YUV                 | @/good.mkv @/x-out.mkv --red 3
luma-on-rgb       | 2 | the video is RGB                 | @/bgra.mkv @/x-out.mkv --luma 3
crf-on-ffv1       | 2 | has no quality scale             | @/good.mkv @/x-out.mkv --crf 3
repair-setting    | 2 | are for --mode repair            | @/good.mkv @/x-out.mkv --mode open --min-height 5
run-length-range  | 2 | --run-length                     | @/good.mkv @/x-out.mkv --mode repair --run-length 17
module-closed     | 2 | open band only                   | @/bgra.mkv @/x-out.mkv --engine module --mode closed
module-repair     | 2 | open band only                   | @/bgra.mkv @/x-out.mkv --engine module --mode repair
module-luma       | 2 | module engine filters BGRA       | @/bgra.mkv @/x-out.mkv --engine module --luma 3
temporal-open     | 2 | --temporal on is for --mode repair | @/good.mkv @/x-out.mkv --mode open --temporal on
temporal-module   | 2 | --temporal on is for the native engine | @/bgra.mkv @/x-out.mkv --engine module --temporal on
repair-thresholds | 2 | --luma and --chroma: the thresholds are for --mode open and closed | @/good.mkv @/x-out.mkv --mode repair --luma 200 --chroma 200
repair-red        | 2 | --red: the thresholds are for --mode open and closed | @/bgra.mkv @/x-out.mkv --mode repair --red 3
repair-after-open | 2 | --cb: the thresholds are for --mode open and closed | @/good.mkv @/x-out.mkv --mode open --cb 9 --mode repair
batch-repair-luma | 2 | --luma: the thresholds are for --mode open and closed | batch @/list.txt @/x-out-batch --mode repair --luma 200
one-path          | 2 | OUT                              | @/good.mkv
mask-is-output    | 2 | files of their own               | @/good.mkv @/x-out.mkv --mask @/x-out.mkv
mask-dot-output   | 2 | files of their own               | @/good.mkv @/x-out.mkv --mask @/./x-out.mkv
stats-up-output   | 2 | files of their own               | @/good.mkv @/x-out.mkv --stats @/folder.mkv/../x-out.mkv
mask-is-stats     | 2 | files of their own               | @/good.mkv @/x-out.mkv --mask @//x-out-m.mkv --stats @/x-out-m.mkv
stats-old-output  | 2 | files of their own               | @/good.mkv @/text.mkv --stats @/./text.mkv
stats-is-input    | 6 | the output is the input          | @/good.mkv @/x-out.mkv --stats @/good.mkv
EOF
}

# --- native_engine_only: the Debian package's torvane (NATIVE_ENGINE_ONLY), which has no
# module engine: its help (the package's manual page) and its batch's name none, it
# refuses --engine module as an option it lacks, and it cleans a file.
group_native_engine_only() {
    : "${NATIVE_ENGINE_ONLY:?}"
    make_clip "$work/good.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    local module_words=("--engine" "--host" "frame_host" "Wine" "module engine")

    # name | status | what standard output and error must hold | arguments (@: the work folder)
    while IFS='|' read -r -u 3 name status holds arguments; do
        row=$(trim "$name")
        status=$(trim "$status") holds=$(trim "$holds")
        arguments=${arguments//@/$work}
        local shown got=0 word named=""
        # shellcheck disable=SC2086
        shown=$(timeout 120 "$NATIVE_ENGINE_ONLY" $arguments 2>&1 </dev/null) || got=$?
        if [ "$row" != engine-module ]; then
            for word in "${module_words[@]}"; do
                ! grep -qF -- "$word" <<<"$shown" || named+=" \"$word\""
            done
        fi
        if [ "$got" != "$status" ]; then
            fail "status $got, not $status: $shown"
        elif ! grep -qF -- "$holds" <<<"$shown"; then
            fail "no \"$holds\" in: $shown"
        elif [ -n "$named" ]; then
            fail "names$named:"$'\n'"$shown"
        else
            pass
        fi
    done 3<<'EOF'
help          | 0 | torvane batch LIST OUTDIR [options] | --help
batch-help    | 0 | usage: torvane batch LIST OUTDIR     | batch --help
engine-module | 2 | --engine                            | @/good.mkv @/x-out.mkv --engine module
cleans        | 0 |                                     | --quiet @/good.mkv @/x-out.mkv
EOF
}

# What LD_PRELOAD takes for torvane_failing_call: the sanitizers' runtime, when torvane has
# one, must stay the first library loaded.
failing_call_preload() {
    printf '%s' "$(ldd "$TORVANE" | awk '$1 ~ /^libasan/ { printf "%s:", $3 }')$FAILING_CALL"
}

# --- failing_calls: a library call that fails where no input or folder can make it fail
# (made to by torvane_failing_call, preloaded) ends the run with its own status and
# message, leaving nothing behind: no OUT, and no mask or stats file without their OUT.
group_failing_calls() {
    : "${FAILING_CALL:?}"
    make_clip "$work/good.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    # RGB, which libx264 in mp4 cannot store: its frames are converted for the encoder.
    make_clip "$work/rgb.mkv" -f lavfi -i "$(noisy 64x48 gbrp)" -c:v ffv1 || return
    printf 'not a program' >"$work/host.exe"
    local preload
    preload=$(failing_call_preload)

    # name | call made to fail | status | message | arguments (@ marks the work folder)
    while IFS='|' read -r -u 3 name call status message arguments; do
        row=$(trim "$name")
        call=$(trim "$call") status=$(trim "$status") message=$(trim "$message")
        call=${call//@/$work} arguments=${arguments//@/$work}
        local messages
        # shellcheck disable=SC2086
        messages=$(LD_PRELOAD=$preload TORVANE_FAILING_CALL=$call \
            TORVANE_WINEPREFIX="$work/unmade-prefix" tv --quiet $arguments 2>&1 >/dev/null)
        check_refusal $? "$status" "$message" "$messages"
    done 3<<'EOF'
decoder-parameters | avcodec_parameters_to_context | 1 | cannot set up the ffv1 decoder | @/good.mkv @/x-out.mkv
prefix-lock        | flock                         | 8 | cannot lock                    | --engine module --host @/host.exe @/good.mkv @/x-out.mkv
out-rename         | rename=@/x-out.mkv            | 6 | cannot rename the finished file | @/good.mkv @/x-out.mkv --mask @/x-out-mask.mkv --stats @/x-out.jsonl
packet-damaged     | avcodec_receive_packet=2      | 11 | first frame does not decode back | @/good.mkv @/x-out.mkv
conversion-fails   | sws_scale                     | 1 | converting a frame from bgr0 to yuv444p failed | @/rgb.mkv @/x-out.mp4
conversion-props   | av_frame_copy_props           | 1 | out of memory                  | @/rgb.mkv @/x-out.mp4
default-crf-refused | av_opt_set_int=crf           | 6 | the libx264 encoder: its crf refuses 16 | @/good.mkv @/x-out.mp4
given-crf-refused  | av_opt_set_int=crf            | 6 | the libx264 encoder: its crf refuses 30 | @/good.mkv @/x-out.mp4 --crf 30
slicecrc-refused   | av_opt_set_int=slicecrc       | 6 | the ffv1 encoder: its slicecrc refuses 1 | @/good.mkv @/x-out.mkv
EOF
}

# --- fields: woven fields with motion between them look like one-row spikes everywhere;
# filtering the whole frame blends the fields, filtering each field alone does not.
group_fields() {
    local clip="$work/woven.mkv"
    # A pattern moving sideways, 50 pictures a second woven into 25 frames, top field first.
    make_clip "$clip" -f lavfi \
        -i "color=c=gray:s=64x48:r=50:d=0.4,format=yuv422p10le,geq=lum='512+160*sin((X+3*N)/4)':cb=512:cr=512,tinterlace=interleave_top" \
        -c:v ffv1 -field_order tt || return
    local share_off=""
    # name | --fields | luma samples replaced: "many" (over a third) or "none" | frames as by field
    while IFS='|' read -r -u 3 name fields expect byfield; do
        row=$(trim "$name")
        fields=$(trim "$fields") expect=$(trim "$expect") byfield=$(trim "$byfield")
        local out="$work/$row-out.mkv" stats="$work/$row.jsonl"
        tv --quiet --mode open --fields "$fields" --stats "$stats" "$clip" "$out" || { fail "torvane failed"; continue; }
        local replaced samples
        replaced=$(grep -o '"Y":{"replaced":[0-9]*' "$stats" | awk -F: '{ s += $3 } END { print s + 0 }')
        samples=$(grep -o '"Y":{"replaced":[0-9]*,"samples":[0-9]*' "$stats" | awk -F: '{ s += $4 } END { print s + 0 }')
        share_off="$replaced of $samples"
        if [ "$expect" = many ] && [ $((3 * replaced)) -le "$samples" ]; then
            fail "only $share_off luma samples replaced: no blend to show"
        elif [ "$expect" = none ] && [ "$replaced" -ne 0 ]; then
            fail "$share_off luma samples replaced"
        elif ! checked=$("$FRAME_CHECK" filtered "$clip" "$out" --threshold 0=96 --threshold 1=64 \
            --threshold 2=64 --fields "$byfield"); then
            fail "$checked"
        else
            pass
        fi
    done 3<<'EOF'
whole-frame-blends | off  | many | off
by-field           | on   | none | on
auto-from-stream   | auto | none | on
EOF
}

# --- fields_agree: an interlaced file (top field first) with a dropout continued on the next
# line of its field, rows 20 and 22 of every frame over a still ramp: each field alone sees a
# streak two rows high and keeps it; --fields auto repairs it as interlaced, from the other
# field's row between, as the whole frame does.
group_fields_agree() {
    local ramp="color=c=gray:s=64x48:r=25:d=0.2,format=yuv444p,geq=lum='60+X+2*Y':cb=128:cr=128"
    local dropout="drawbox=x=10:y=20:w=40:h=1:color=white:t=fill,drawbox=x=10:y=22:w=40:h=1:color=white:t=fill"
    make_clip "$work/agree-clean.mkv" -f lavfi -i "$ramp" -c:v ffv1 -field_order tt || return
    make_clip "$work/agree-damaged.mkv" -f lavfi -i "$ramp,$dropout" -c:v ffv1 -field_order tt || return
    # Luma rows 20 to 22 of frame 2, a sample a line.
    rows_of() {
        ffmpeg -v error -nostdin -i "$1" -vf "select=eq(n\,2),crop=iw:3:0:20:exact=1,format=gray" \
            -frames:v 1 -f rawvideo - | od -An -v -tu1 -w1
    }
    # name | --fields | the dropout's rows afterwards: repaired (within 4 levels) or left
    while IFS='|' read -r -u 3 name fields expect; do
        row=$(trim "$name")
        fields=$(trim "$fields") expect=$(trim "$expect")
        local out="$work/$row-out.mkv" off
        tv --quiet --fields "$fields" "$work/agree-damaged.mkv" "$out" || { fail "torvane failed"; continue; }
        off=$(paste <(rows_of "$out") <(rows_of "$work/agree-clean.mkv") |
            awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }')
        if [ "$expect" = repaired ] && [ "$off" -gt 4 ]; then
            fail "the dropout's rows still $off levels off the clean picture"
        elif [ "$expect" = left ] && [ "$off" -lt 100 ]; then
            fail "the dropout's rows repaired ($off levels off): by field they are a two-row streak"
        else
            pass
        fi
    done 3<<'EOF'
auto-repairs-interlaced | auto | repaired
by-field-leaves-it      | on   | left
whole-frame             | off  | repaired
EOF
}

# frame_rows FILE FRAME [FIRST [ROWS]]: the MD5 of one decoded frame in its own pixel format,
# or of ROWS (1 unless told) of its rows from FIRST.
frame_rows() {
    local crop=${3:+,crop=iw:${4:-1}:0:$3:exact=1}
    ffmpeg -v error -nostdin -i "$1" -vf "select=eq(n\\,$2)$crop" -frames:v 1 -f rawvideo - | md5sum
}

# --- temporal: the repair mode's temporal repair, on a still ramp (each row 3 levels above the
# one over it) whose frames 0 and 4 carry a one-row white streak at row 10 and frame 2 one
# two rows high: rows 20 and 21, or by field rows 20 and 22 (two rows of one field; rows 20
# and 21 would be one row in each field, the spatial rule's). Frame 2's streak, which the
# spatial rule leaves, stands out of the frames around it and takes their samples: the clean
# picture. The first and last
# frame have a frame on one side only: the spatial rule clamps their streak to the row below
# it (the next row of its field by field), not to the clean row. Frames, their uneven times
# and what --stats counts stay each frame's own.
group_temporal() {
    local ramp='color=s=64x48:r=25:d=0.2,format=gbrp,geq=r=40+3*Y:g=40+3*Y:b=40+3*Y'
    local edges="drawbox=y=10:h=1:color=white:t=fill:enable='eq(n,0)+eq(n,4)'"
    local times='setpts=if(lt(N\,2)\,N/25\,2/25+(N-2)/10)/TB'
    # name | pixel format | torvane options | frame 2's streak rows | frame 2 comes out as the
    # clean or the streaky clip's | the clean row that frames 0 and 4's row 10 comes out as
    while IFS='|' read -r -u 3 name format options rows frame2 spatial; do
        row=$(trim "$name")
        format=$(trim "$format") frame2=$(trim "$frame2") spatial=$(trim "$spatial")
        local streaks="$edges" y
        for y in $rows; do
            streaks="$streaks,drawbox=y=$y:h=1:color=white:t=fill:enable='eq(n,2)'"
        done
        local clean="$work/$row-clean.mkv" streaky="$work/$row-streaky.mkv"
        local out="$work/$row-out.mkv" stats="$work/$row.jsonl"
        make_clip "$clean" -f lavfi -i "$ramp,$times,format=$format" -fps_mode passthrough -c:v ffv1 || continue
        make_clip "$streaky" -f lavfi -i "$ramp,$streaks,$times,format=$format" -fps_mode passthrough \
            -c:v ffv1 || continue
        # shellcheck disable=SC2086 # the options are words
        tv --quiet $options --stats "$stats" "$streaky" "$out" || { fail "torvane failed ($?)"; continue; }
        local before after counts
        before=$(probe -select_streams v:0 -show_entries packet=pts_time "$streaky" | paste -sd' ')
        after=$(probe -select_streams v:0 -show_entries packet=pts_time "$out" | paste -sd' ')
        # Per line of the stats: its time, and the samples replaced in all its planes.
        counts=$(awk -F'"replaced":' '{ s = 0; for (i = 2; i <= NF; i++) s += $i + 0; printf "%s%d", (NR > 1 ? " " : ""), s }' "$stats")
        local n=${counts%% *} expected
        if [ "$frame2" = clean ]; then expected="$n 0 $((2 * n)) 0 $n"; else expected="$n 0 0 0 $n"; fi
        local frame2clip="$work/$row-$frame2.mkv"
        if [ "$after" != "$before" ]; then
            fail "frames at $after, not $before"
        elif [ "$(sed -n 's/.*"time":\([0-9.]*\).*/pts_time=\1/p' "$stats" | paste -sd' ')" != "$before" ]; then
            fail "stats times $(grep -o '"time":[0-9.]*' "$stats" | paste -sd' '), not $before"
        elif [ "$(frame_rows "$out" 2)" != "$(frame_rows "$frame2clip" 2)" ]; then
            fail "frame 2 is not the $frame2 clip's"
        elif [ "$(frame_rows "$out" 1)" != "$(frame_rows "$clean" 1)" ] ||
            [ "$(frame_rows "$out" 3)" != "$(frame_rows "$clean" 3)" ]; then
            fail "frame 1 or 3 is not the clean clip's"
        elif [ "$(frame_rows "$out" 0 10)" != "$(frame_rows "$clean" 0 "$spatial")" ] ||
            [ "$(frame_rows "$out" 4 10)" != "$(frame_rows "$clean" 4 "$spatial")" ]; then
            fail "the first or last frame's streak is not clamped to row $spatial"
        elif [ "$n" -le 0 ] || [ "$counts" != "$expected" ]; then
            fail "stats count $counts samples replaced, not $expected"
        else
            pass
        fi
    done 3<<'EOF'
on-by-default | yuv420p     |                             | 20 21 | clean   | 11
packed        | bgr0        | --temporal on               | 20 21 | clean   | 11
ten-bit       | yuv422p10le | --temporal on --threads 3   | 20 21 | clean   | 11
by-field      | yuv420p     | --temporal on --fields on   | 20 22 | clean   | 12
off           | yuv420p     | --temporal off              | 20 21 | streaky | 11
EOF
}

# --- clean_pictures: what the repair mode must leave as it is. A white bar 24x2 on a still
# grey picture, lit in every other frame (a blinking indicator; by field two rows of one
# field): to the frames before and after alone each frame looks like a two-row streak, but it
# recurs two frames away, so every frame comes out as it went in. Clean test pictures in
# 4:2:0, 4:2:2 and 4:4:4 get no change of chroma alone where their luma stays (tape damage
# hits both), with the temporal repair and without.
group_clean_pictures() {
    local grey='color=c=0x808080:s=64x48:r=25:d=0.48'
    local bar="drawbox=x=20:w=24:color=white:t=fill"
    # name | source: blink-odd, blink-even (the bar lit in odd or even frames), blink-field
    # (rows 20 and 22), lit-but-one (lit in every frame but the sixth, as a crease damages the
    # same rows frame after frame), two-dropouts (black bars on rows 20-21 and 23-24, the grey
    # row between them clean) or pictures (testsrc2, 320x240, 30 frames) | pixel format |
    # torvane options |
    # check: same (every frame as it went in) or chroma-with-luma
    while IFS='|' read -r -u 3 name source format options check; do
        row=$(trim "$name")
        source=$(trim "$source") format=$(trim "$format") check=$(trim "$check")
        case "$source" in
        blink-odd) source="$grey,$bar:y=20:h=2:enable='mod(n,2)'" ;;
        blink-even) source="$grey,$bar:y=20:h=2:enable='not(mod(n,2))'" ;;
        blink-field) source="$grey,$bar:y=20:h=1:enable='mod(n,2)',$bar:y=22:h=1:enable='mod(n,2)'" ;;
        lit-but-one) source="$grey,$bar:y=20:h=2:enable='not(eq(n,5))'" ;;
        two-dropouts) source="$grey,${bar/white/black}:y=20:h=2,${bar/white/black}:y=23:h=2" ;;
        # Drawn in its own 4:2:0, as ffmpeg's lavfi input gives it, then converted.
        pictures) source='testsrc2=s=320x240:r=25:d=1.2,format=yuv420p' ;;
        esac
        local in="$work/$row.mkv" out="$work/$row-out.mkv" checked
        make_clip "$in" -f lavfi -i "$source,format=$format" -c:v ffv1 || continue
        # shellcheck disable=SC2086 # the options are words
        tv --quiet $options "$in" "$out" || { fail "torvane failed ($?)"; continue; }
        if ! checked=$("$FRAME_CHECK" "$check" "$in" "$out"); then
            fail "$checked"
        else
            pass
        fi
    done 3<<'EOF'
blink-lit-odd          | blink-odd   | yuv420p     |                            | same
blink-lit-even         | blink-even  | yuv420p     |                            | same
blink-packed           | blink-odd   | bgr0        | --temporal on              | same
blink-ten-bit          | blink-odd   | yuv422p10le | --temporal on --threads 3  | same
blink-by-field         | blink-field | yuv420p     | --temporal on --fields on  | same
streak-but-one-frame   | lit-but-one | yuv420p     |                            | same
between-dropouts       | two-dropouts | yuv420p    | --temporal off             | same
between-dropouts-rgb   | two-dropouts | bgr0       |                            | same
testsrc2-420           | pictures    | yuv420p     |                            | chroma-with-luma
testsrc2-420-spatial   | pictures    | yuv420p     | --temporal off             | chroma-with-luma
testsrc2-422-spatial   | pictures    | yuv422p     | --temporal off             | chroma-with-luma
testsrc2-444-spatial   | pictures    | yuv444p     | --temporal off             | chroma-with-luma
testsrc2-444           | pictures    | yuv444p     |                            | chroma-with-luma
EOF
}

# --- dv_fields: a stream whose parameters tell no field order is filtered by its frames'
# own flags: DV flags every frame interlaced, bottom field first, and --fields auto filters
# each field alone, says so once, and marks the output bottom field first.
group_dv_fields() {
    make_clip "$work/pal.dv" -f lavfi -i "testsrc2=s=720x576:r=25:d=0.12" -c:v dvvideo -pix_fmt yuv420p || return
    make_clip "$work/ntsc.dv" -f lavfi -i "testsrc2=s=720x480:r=30000/1001:d=0.1" -c:v dvvideo -pix_fmt yuv411p || return
    make_clip "$work/progressive.mp4" -f lavfi -i "$(noisy)" -c:v libx264 || return
    local note="its frames say interlaced, bottom field first: filtering each field alone"
    # name | input | the note: yes or no | frames as by field | the output's field order
    while IFS='|' read -r -u 3 name input noted byfield order; do
        row=$(trim "$name")
        input=$(trim "$input") noted=$(trim "$noted") byfield=$(trim "$byfield") order=$(trim "$order")
        local out="$work/$row-out.mkv" messages checked count
        messages=$(tv --mode open "$work/$input" "$out" 2>&1 >/dev/null) ||
            { fail "torvane failed: $messages"; continue; }
        count=$(grep -cF -- "$note" <<<"$messages")
        if [ "$noted" = yes ] && [ "$count" != 1 ]; then
            fail "note \"$note\" shown $count times in: $messages"
        elif [ "$noted" = no ] && [ "$count" != 0 ]; then
            fail "noted: $messages"
        elif ! checked=$("$FRAME_CHECK" filtered "$work/$input" "$out" --mode open --threshold 0=24 \
            --threshold 1=16 --threshold 2=16 --fields "$byfield" 2>/dev/null); then
            fail "$checked"
        elif [ "$(probe -select_streams v:0 -show_entries stream=field_order "$out")" != "field_order=$order" ]; then
            fail "output marked $(probe -select_streams v:0 -show_entries stream=field_order "$out")"
        else
            pass
        fi
    done 3<<'EOF'
pal-dv           | pal.dv          | yes | on  | bb
ntsc-dv          | ntsc.dv         | yes | on  | bb
progressive-h264 | progressive.mp4 | no  | off | progressive
EOF
}

# --- properties: what IN carries in other ways than its stream parameters reaches OUT.
# hdr_values: the mastering display's and light levels' numbers, fractions worked out.
hdr_values() {
    grep -E '^((red|green|blue|white_point)_[xy]|(min|max)_luminance|max_(content|average))=' |
        awk -F= '{ split($2, f, "/"); printf "%s=%.4f\n", $1, f[1] / (f[2] == "" ? 1 : f[2]) }' | sort
}
# Each check IN OUT prints what differs, nothing when all is kept.
# hdr: the first frame's HDR10 side data of IN is OUT's stream side data.
check_hdr() {
    local before after
    before=$(probe -select_streams v:0 -read_intervals '%+#1' -show_entries frame_side_data "$1" | hdr_values)
    after=$(probe -select_streams v:0 -show_entries stream_side_data "$2" | hdr_values)
    if [ -z "$before" ]; then
        echo "the clip has no HDR side data"
    elif [ "$before" != "$after" ]; then
        diff <(echo "$before") <(echo "$after") | head -6 | tr '\n' ' '
    fi
}
# alpha: OUT's alpha plane is IN's, as libvpx's VP9 decoder reads it.
check_alpha() {
    local before after
    before=$(ffmpeg -v error -nostdin -c:v libvpx-vp9 -i "$1" -vf alphaextract -f framemd5 - | awk -F', *' '!/^#/ { print $NF }')
    after=$(ffmpeg -v error -nostdin -i "$2" -vf alphaextract -f framemd5 - 2>&1 | awk -F', *' '!/^#/ { print $NF }')
    if [ -z "$before" ]; then
        echo "the clip has no alpha"
    elif [ "$before" != "$after" ]; then
        echo "alpha differs: $(probe -select_streams v:0 -show_entries stream=pix_fmt "$2")"
    fi
}
# starts: video and audio start as far apart in OUT as in IN, to within one AAC packet
# (1024 samples at 44.1 kHz), the least a copied packet can be cut by.
check_starts() {
    local before after
    start_gap() { probe -show_entries stream=codec_type,start_time "$1" | paste -sd' ' |
        awk '{ for (i = 1; i < NF; i += 2) { split($i, k, "="); split($(i + 1), v, "="); t[k[2]] = v[2] }
               printf "%.3f", t["video"] - t["audio"] }'; }
    before=$(start_gap "$1")
    after=$(start_gap "$2")
    awk -v b="$before" -v a="$after" 'BEGIN { d = a - b; exit !(d < -0.0232 || d > 0.0232) }' &&
        echo "video starts $after s after the audio, in IN $before s"
}
group_properties() {
    make_hdr_clip "$work/hdr.mkv" || return
    make_clip "$work/alpha.webm" -filter_complex \
        "$(noisy 64x48 gbrp)[c];testsrc=s=64x48:r=25:d=0.4,format=gray[a];[c][a]alphamerge,format=yuva420p" \
        -c:v libvpx-vp9 -auto-alt-ref 0 || return
    # An MP4 cut by stream copy: its edit list starts it past audio and pictures it cuts away.
    make_clip "$work/whole.mp4" -f lavfi -i "$(noisy)" -f lavfi -i sine=d=0.4 -c:v libx264 -g 5 -c:a aac || return
    make_clip "$work/cut.mp4" -ss 0.2 -i "$work/whole.mp4" -c copy || return

    # name | input | OUT's extension | check
    while IFS='|' read -r -u 3 name input ext check; do
        row=$(trim "$name")
        input=$(trim "$input") ext=$(trim "$ext") check=$(trim "$check")
        local out="$work/$row-out.$ext" differs
        tv --quiet --mode open "$work/$input" "$out" || { fail "torvane failed ($?)"; continue; }
        differs=$("check_$check" "$work/$input" "$out")
        if [ -n "$differs" ]; then
            fail "$differs"
        else
            pass
        fi
    done 3<<'EOF'
hdr-mkv       | hdr.mkv    | mkv | hdr
hdr-mp4       | hdr.mkv    | mp4 | hdr
hdr-mov       | hdr.mkv    | mov | hdr
vp9-alpha     | alpha.webm | mkv | alpha
edit-list-mkv | cut.mp4    | mkv | starts
edit-list-mov | cut.mp4    | mov | starts
EOF

    # Without libvpx's decoder the alpha cannot be read: its loss is named, once.
    row=vp9-alpha-without-libvpx
    local messages count
    messages=$(LD_PRELOAD=$(failing_call_preload) TORVANE_FAILING_CALL=avcodec_find_decoder_by_name=libvpx-vp9 \
        tv --mode open "$work/alpha.webm" "$work/$row-out.mkv" 2>&1 >/dev/null) ||
        { fail "torvane failed: $messages"; return; }
    count=$(grep -cF "carries alpha, which only libvpx's VP9 decoder reads" <<<"$messages")
    if [ "$count" != 1 ]; then
        fail "alpha's loss named $count times in: $messages"
    else
        pass
    fi
}

# --- mask and stats: the share of samples replaced per frame and plane, and a picture of them.
group_mask_stats() {
    local clip="$work/clip.mkv"
    make_clip "$clip" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    row=stats-and-mask
    tv --quiet --mode open --stats "$work/stats.jsonl" --mask "$work/mask.mkv" "$clip" "$work/out.mkv" ||
        { fail "torvane failed"; return; }
    local checked lines total frames
    checked=$("$FRAME_CHECK" filtered "$clip" "$work/out.mkv" --threshold 0=24 --threshold 1=16 --threshold 2=16) ||
        { fail "$checked"; return; }
    lines=$(wc -l <"$work/stats.jsonl")
    frames=$(probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "$clip")
    total=$(grep -o '"replaced":[0-9]*' "$work/stats.jsonl" | awk -F: '{ s += $2 } END { print s + 0 }')
    if [ "nb_read_frames=$lines" != "$frames" ]; then
        fail "$lines lines of stats for $frames"
    elif ! grep -q '^{"frame":0,"time":0.000000,"planes":{"Y":{"replaced":[0-9]*,"samples":3072,"share":0\.[0-9]*},"U":{.*"samples":768.*"V":' "$work/stats.jsonl"; then
        fail "unexpected stats line: $(head -1 "$work/stats.jsonl")"
    elif [ "$total" != "$(replaced_count "$checked")" ]; then
        fail "stats count $total replaced samples, the native library $(replaced_count "$checked")"
    elif [ "$(probe -count_frames -select_streams v:0 -show_entries stream=pix_fmt,nb_read_frames "$work/mask.mkv" | sort | tr '\n' ' ')" != \
        "$(printf '%s\npix_fmt=yuv420p\n' "$frames" | sort | tr '\n' ' ')" ]; then
        fail "mask: $(probe -count_frames -select_streams v:0 -show_entries stream=pix_fmt,nb_read_frames "$work/mask.mkv" | tr '\n' ' ')"
    else
        pass
    fi
    check_no_leftovers
}

# --- paths: any characters in names, and a name that starts with a dash after --.
group_paths() {
    # name | input's name | output's name ({c*N}: the character c N times)
    while IFS='|' read -r -u 3 name input output; do
        row=$(trim "$name")
        input=$(trim "$input") output=$(trim "$output")
        if [[ $output =~ \{(.)\*([0-9]+)\} ]]; then
            output=${output/"${BASH_REMATCH[0]}"/$(printf "${BASH_REMATCH[1]}%.0s" $(seq "${BASH_REMATCH[2]}"))}
        fi
        make_clip "$work/$input" -f lavfi -i "$(noisy)" -c:v ffv1 || continue
        (cd "$work" && tv --quiet --mode open -- "$input" "$output") || { fail "torvane failed"; continue; }
        [ -s "$work/$output" ] || { fail "no $output"; continue; }
        "$FRAME_CHECK" filtered "$work/$input" "$work/$output" --threshold 0=24 --threshold 1=16 \
            --threshold 2=16 >/dev/null || { fail "the output is not the input filtered"; continue; }
        pass
    done 3<<'EOF'
utf-8-spaces | Bänd 1 – ääni.mkv       | puhdas ö 1.mkv
quotes       | it's "quoted" $HOME.mkv | out 'x' "y".mov
leading-dash | -input.mkv              | -output.mkv
colon        | file:like.mkv           | pipe:1.mkv
longest-name | long.mkv                | {n*251}.mkv
EOF
}

# --- signals: SIGHUP, SIGINT and SIGTERM end a run within a second, with 129, 130 and 143,
# and remove the partial output. A second signal ends torvane at once, and still leaves no
# file: two signals sent while torvane is stopped arrive together when it goes on.
group_signals() {
    local clip="$work/long.mkv"
    make_clip "$clip" -f lavfi -i "testsrc2=s=1280x720:r=25:d=12" -pix_fmt yuv422p10le -c:v ffv1 -threads 4 || return
    # name | signals | status (any of) | message
    while IFS='|' read -r -u 3 name signals statuses message; do
        row=$(trim "$name")
        statuses=$(trim "$statuses") message=$(trim "$message")
        local out="$work/$row-out.mkv" sent_signals=()
        read -ra sent_signals <<<"$signals"
        "$TORVANE" --quiet "$clip" "$out" </dev/null 2>"$work/$row.err" &
        local pid=$!
        # Until the temporary output exists: the run is then at work.
        for _ in $(seq 100); do
            [ -n "$(find "$work" -maxdepth 1 -name ".$row-out.mkv.torvane-*" -print -quit)" ] && break
            sleep 0.05
        done
        sleep 0.3
        local sent ended got
        sent=$(date +%s%N)
        if [ "${#sent_signals[@]}" -gt 1 ]; then
            kill -STOP "$pid"
        fi
        for signal in "${sent_signals[@]}"; do
            kill "-$signal" "$pid"
        done
        kill -CONT "$pid"
        wait "$pid"
        got=$?
        ended=$(date +%s%N)
        local ms=$(((ended - sent) / 1000000))
        if [[ " $statuses " != *" $got "* ]]; then
            fail "status $got, not $statuses"
        elif ! grep -qF -- "$message" "$work/$row.err"; then
            fail "no \"$message\" in: $(cat "$work/$row.err")"
        elif [ "$ms" -gt 1000 ]; then
            fail "took $ms ms to stop"
        elif [ -e "$out" ]; then
            fail "an output was left"
        else
            pass
        fi
        rm -f "$work/$row.err"
        check_no_leftovers
    done 3<<'EOF'
sighup  | HUP      | 129     | torvane: hung up
sigint  | INT      | 130     | torvane: interrupted
sigterm | TERM     | 143     | torvane: terminated
twice   | INT TERM | 130 143 | stopped at once by a second signal
EOF
}

# --- out_places: OUT and --stats as standard output ("-"), a FIFO or a link. A special
# file is written into as it is, never replaced by a plain file, and a link stays a link;
# into a pipe only a container that needs no seeking goes.
out_place_filtered() {
    "$FRAME_CHECK" filtered "$work/clip.mkv" "$1" --threshold 0=24 --threshold 1=16 \
        --threshold 2=16 >/dev/null
}
out_place_lines() { [ "$(grep -c '^{"frame":' "$1")" = 10 ]; }

group_out_places() {
    make_clip "$work/clip.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    mkfifo "$work/fifo.mkv" "$work/fifo.mp4"
    ln -s /dev/stdout "$work/stdout-link"
    : >"$work/real.jsonl"
    ln -s real.jsonl "$work/link.jsonl"
    # name | status | torvane's arguments, run in the work folder with its standard output
    # piped into "piped" | a FIFO read into "read" meanwhile | what must hold after (@: the work folder)
    while IFS='|' read -r -u 3 name status arguments fifo check; do
        row=$(trim "$name") status=$(trim "$status") fifo=$(trim "$fifo")
        check=${check//@/$work}
        rm -f "$work/piped" "$work/read"
        local reader=""
        if [ "$fifo" != - ]; then
            cat "$work/$fifo" >"$work/read" &
            reader=$!
        fi
        local got
        # shellcheck disable=SC2086
        (cd "$work" && tv --quiet $arguments 2>"$work/errors") | cat >"$work/piped"
        got=${PIPESTATUS[0]}
        if [ -n "$reader" ]; then
            kill "$reader" 2>/dev/null
            wait "$reader" 2>/dev/null
        fi
        if [ "$got" != "$status" ]; then
            fail "status $got, not $status: $(cat "$work/errors")"
        elif ! eval "$check"; then
            fail "not so: $check"
        else
            pass
        fi
        rm -f "$work/out.mkv" "$work/-"
        check_no_leftovers
    done 3<<'ROWS'
fifo-read       | 0 | clip.mkv fifo.mkv --mode open               | fifo.mkv | [ -p @/fifo.mkv ] && out_place_filtered @/read
fifo-mp4        | 6 | clip.mkv fifo.mp4                           | fifo.mp4 | [ -p @/fifo.mp4 ] && grep -q 'front to back' @/errors
stdout-nut      | 0 | clip.mkv - --format nut --mode open         | -        | out_place_filtered @/piped && [ ! -e @/- ]
stdout-unnamed  | 6 | clip.mkv -                                  | -        | grep -q -- '--format' @/errors && [ ! -s @/piped ]
stdout-mp4      | 6 | clip.mkv - --format mp4                     | -        | grep -q 'front to back' @/errors && [ ! -s @/piped ]
stats-dash      | 0 | clip.mkv out.mkv --stats -                  | -        | out_place_lines @/piped && [ ! -e @/- ]
stats-pipe-link | 0 | clip.mkv out.mkv --stats stdout-link        | -        | [ -L @/stdout-link ] && out_place_lines @/piped
stats-file-link | 0 | clip.mkv out.mkv --stats link.jsonl         | -        | [ -L @/link.jsonl ] && out_place_lines @/real.jsonl
ROWS
}

# --- leftovers: a run killed outright (SIGKILL) leaves its temporary behind; a later run
# into the same folder removes the temporaries that no live run holds locked and that have
# not been written for a minute, and nothing else.
group_leftovers() {
    local folder="$work/out" locks=()
    mkdir "$folder"
    make_clip "$work/clip.mkv" -f lavfi -i "$(noisy)" -c:v ffv1 || return
    make_clip "$work/long.mkv" -f lavfi -i "testsrc2=s=640x480:r=25:d=8" -c:v ffv1 || return
    "$TORVANE" --quiet --mode open "$work/long.mkv" "$folder/killed.mkv" </dev/null 2>/dev/null &
    local pid=$! killed=""
    for _ in $(seq 100); do
        killed=$(find "$folder" -name '.killed.mkv.torvane-*' -print -quit)
        [ -n "$killed" ] && break
        sleep 0.05
    done
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    [ -n "$killed" ] && [ -e "$killed" ] || killed=""
    # name | a file in the folder (@killed: the killed run's temporary) | how it is | after a run
    local rows
    rows=$(
        cat <<'ROWS'
killed-run   | @killed                    | old        | removed
unlocked-old | .a.mkv.torvane-Ab12Cd.tmp  | old        | removed
locked       | .b.mkv.torvane-Ab12Cd.tmp  | old locked | kept
fresh        | .c.mkv.torvane-Ab12Cd.tmp  | new        | kept
not-hidden   | d.mkv.torvane-Ab12Cd.tmp   | old        | kept
other-end    | .e.mkv.torvane-Ab12Cd.txt  | old        | kept
ROWS
    )
    local name file how after
    while IFS='|' read -r name file how after; do
        file=$(trim "$file")
        [ "$file" = @killed ] && file=${killed#"$folder/"}
        [ -n "$file" ] || continue
        [ -e "$folder/$file" ] || echo >"$folder/$file"
        [[ $how == *old* ]] && touch -d '-2 minutes' "$folder/$file"
        if [[ $how == *locked* ]]; then
            local lock
            exec {lock}<"$folder/$file"
            flock "$lock"
            locks+=("$lock")
        fi
    done <<<"$rows"
    tv --quiet --mode open "$work/clip.mkv" "$folder/new.mkv" || fail "torvane failed"
    while IFS='|' read -r name file how after; do
        row=$(trim "$name") file=$(trim "$file") after=$(trim "$after")
        [ "$file" = @killed ] && file=${killed#"$folder/"}
        if [ -z "$file" ]; then
            fail "the killed run left no temporary to remove"
        elif [ "$after" = removed ] && [ -e "$folder/$file" ]; then
            fail "$file is still there"
        elif [ "$after" = kept ] && [ ! -e "$folder/$file" ]; then
            fail "$file was removed"
        else
            pass
        fi
    done <<<"$rows"
    for lock in "${locks[@]}"; do exec {lock}<&-; done
    rm -rf "$folder"
    check_no_leftovers
}

# --- progress: a bar on a terminal, nothing but errors otherwise.
group_progress() {
    local clip="$work/clip.mkv"
    make_clip "$clip" -f lavfi -i "testsrc2=s=320x240:r=25:d=4" -c:v ffv1 || return
    row=terminal
    local shown
    shown=$(TERM=dumb timeout 60 script -qefc "$(printf '%q ' "$TORVANE" "$clip" "$work/tty-out.mkv")" /dev/null </dev/null)
    if grep -q '/100 frames .* fps' <<<"$shown"; then pass; else fail "no bar in: $shown"; fi
    row=not-a-terminal
    shown=$(tv "$clip" "$work/pipe-out.mkv" 2>&1)
    if [ -z "$shown" ]; then pass; else fail "printed: $shown"; fi
}

# rising_dts FILE: the first place where a stream's decode times go backwards; nothing when
# none does.
rising_dts() {
    ffprobe -v error -show_entries packet=stream_index,dts -of csv=p=0 "$1" |
        awk -F, '$2 != "N/A" { if (($1 in last) && $2 + 0 < last[$1]) { print "stream " $1 ": " last[$1] " then " $2; exit } last[$1] = $2 + 0 }'
}

# --- timestamps: the output gets time stamps that rise, whatever order the input's come in;
# a video that changes midway is refused, not cropped.
group_timestamps() {
    # Remuxed from AVI, which has no presentation times: their decode times stand for them.
    make_clip "$work/b-frames.avi" -f lavfi -i "testsrc=s=64x48:r=25:d=0.8" -c:v mpeg4 -bf 3 -g 12 || return
    make_clip "$work/tape.mov" -i "$work/b-frames.avi" -c copy || return
    # Two transport streams one after the other: the time stamps start again at the join,
    # and the second half goes on after the first, its audio too (0.8 s from 1.429 s).
    make_clip "$work/part.ts" -f lavfi -i "testsrc=s=64x48:r=25:d=0.4" -f lavfi -i sine=d=0.4 \
        -c:v mpeg2video -c:a mp2 || return
    cat "$work/part.ts" "$work/part.ts" >"$work/joined.ts"
    # The second half starting 0.05 s before the first ends: too little to be a join, so
    # the packets that go back are moved to follow the ones before.
    make_clip "$work/later.ts" -f lavfi -i "testsrc=s=64x48:r=25:d=0.4" -f lavfi -i sine=d=0.4 \
        -c:v mpeg2video -c:a mp2 -output_ts_offset 0.35 || return
    cat "$work/part.ts" "$work/later.ts" >"$work/overlap.ts"
    # A size that changes midway, its time stamps going on; and a pixel format that does.
    make_clip "$work/larger.ts" -f lavfi -i "testsrc=s=128x96:r=25:d=0.4" -c:v mpeg2video -output_ts_offset 0.4 || return
    cat "$work/part.ts" "$work/larger.ts" >"$work/sizes.ts"
    make_clip "$work/yuv420p.ts" -f lavfi -i "testsrc=s=64x48:r=25:d=0.2" -c:v libx264 -pix_fmt yuv420p || return
    make_clip "$work/yuv444p.ts" -f lavfi -i "testsrc=s=64x48:r=25:d=0.2" -c:v libx264 -pix_fmt yuv444p -output_ts_offset 0.2 || return
    cat "$work/yuv420p.ts" "$work/yuv444p.ts" >"$work/formats.ts"
    # 90 frames at 29.97 in a container whose time base is a millisecond.
    make_clip "$work/ntsc.mkv" -f lavfi -i "testsrc=s=64x48:r=30000/1001" -frames:v 90 -c:v ffv1 || return
    # A file cut in half: its header still states the whole duration.
    make_clip "$work/whole.mkv" -f lavfi -i "testsrc=s=64x48:r=25:d=2" -c:v ffv1 || return
    head -c $(($(stat -c %s "$work/whole.mkv") / 2)) "$work/whole.mkv" >"$work/cut.mkv"

    # name | input | OUT's extension | torvane options | status | a line torvane says (!: does not say) | ffprobe options on OUT | what they show
    while IFS='|' read -r -u 3 name input ext options status message entries expect; do
        row=$(trim "$name")
        input=$(trim "$input") ext=$(trim "$ext") status=$(trim "$status")
        message=$(trim "$message") expect=$(trim "$expect")
        local out="$work/x-out-$row.$ext" messages got
        # shellcheck disable=SC2086 # the options are words
        messages=$(tv $options "$work/$input" "$out" 2>&1 >/dev/null)
        got=$?
        # Status 10 keeps what was read: OUT is written.
        if [ "$got" != 0 ] && [ "$got" != 10 ]; then
            check_refusal "$got" "$status" "$message" "$messages"
            continue
        fi
        local shown backwards
        # shellcheck disable=SC2086
        shown=$(probe $entries "$out" | tr '\n' ' ')
        backwards=$(rising_dts "$out")
        if [ "$got" != "$status" ]; then
            fail "status $got, not $status: $messages"
        elif [ ! -s "$out" ]; then
            fail "no OUT"
        elif [[ $message == !* ]] && grep -qF -- "${message#!}" <<<"$messages"; then
            fail "said: $messages"
        elif [[ $message != !* ]] && ! grep -qF -- "$message" <<<"$messages"; then
            fail "no \"$message\" in: $messages"
        elif [ -n "$backwards" ]; then
            fail "decode times go backwards in $ext: $backwards"
        elif [ "$(trim "$shown")" != "$expect" ]; then
            fail "ffprobe shows $shown, not $expect"
        else
            pass
        fi
        rm -f "$out"
    done 3<<'EOF'
remuxed-mov    | tape.mov   | mkv | --mode open            | 0 | each given the time one frame after it | -count_frames -select_streams v:0 -show_entries stream=nb_read_frames | nb_read_frames=20
remuxed-to-mov | tape.mov   | mov | --mode open --fields on | 0 | each given the time one frame after it | -count_frames -select_streams v:0 -show_entries stream=nb_read_frames | nb_read_frames=20
joined-audio   | joined.ts  | mkv | --mode open            | 0 | !went backwards | -count_packets -show_entries stream=nb_read_packets:format=duration | nb_read_packets=20 nb_read_packets=32 duration=2.247000
overlap-audio  | overlap.ts | mkv | --mode open            | 0 | each moved to follow the packet before it | -count_packets -show_entries stream=nb_read_packets | nb_read_packets=20 nb_read_packets=32
size-changes   | sizes.ts   | mkv | --mode open            | 9 | changes at frame 9 (counted from 0) from 64x48 yuv420p to 128x96 yuv420p | |
avi-frame-rate | ntsc.mkv   | avi | --mode open            | 0 | | -select_streams v:0 -show_entries stream=avg_frame_rate,nb_frames | avg_frame_rate=30000/1001 nb_frames=90
cut-short      | cut.mkv    | mkv | --mode open            | 10 | the input ended early: | |
cut-short-held | cut.mkv    | mkv | --temporal on          | 10 | the input ended early: 24 video frames read | -count_frames -select_streams v:0 -show_entries stream=nb_read_frames | nb_read_frames=24
whole          | whole.mkv  | mkv | --mode open            | 0 | | -count_frames -select_streams v:0 -show_entries stream=nb_read_frames | nb_read_frames=50
format-changes | formats.ts | mkv | --mode open            | 9 | changes at frame 5 (counted from 0) from 64x48 yuv420p to 64x48 yuv444p | |
EOF

    # An AVI whose header says 444 frames, for the 50 it holds: the bar's last line counts 50.
    row=bar-total-set-right
    make_clip "$work/cinepak.avi" -f lavfi -i "testsrc=s=64x48:r=25:d=2" -c:v cinepak || return
    local strh shown
    strh=$(grep -boa strh "$work/cinepak.avi" | head -1 | cut -d: -f1)
    # The stream header's length, after its type, handler, flags, priority, language,
    # initial frames, scale, rate and start.
    printf '\xbc\x01\x00\x00' | dd of="$work/cinepak.avi" bs=1 seek=$((strh + 8 + 32)) conv=notrunc status=none
    shown=$(TERM=dumb timeout 60 script -qefc "$(printf '%q ' "$TORVANE" --mode open "$work/cinepak.avi" "$work/cinepak-out.mkv")" /dev/null </dev/null)
    if [ "$(probe -select_streams v:0 -show_entries stream=nb_frames "$work/cinepak.avi")" != nb_frames=444 ]; then
        fail "the header was not changed: the row tests nothing"
    elif ! grep -q '50/50 frames' <<<"$shown"; then
        fail "the bar ends at: $(grep -o '[0-9]*/[0-9]* frames' <<<"$shown" | tail -1)"
    else
        pass
    fi
}

# --- encoders: what the encoder writes decodes to what was filtered, at any size and in
# any format the output takes.
group_encoders() {
    # FFV1 at sizes its version 3 takes no slices for, or stores wrongly: one frame each,
    # checked against the native library's output.
    # name | size | pixel format
    while IFS='|' read -r -u 3 name size format; do
        row=$(trim "$name")
        size=$(trim "$size") format=$(trim "$format")
        local in="$work/$row.nut" out="$work/$row-out.mkv" checked
        make_clip "$in" -f lavfi -i "$(noisy "$size" "$format")" -frames:v 1 -c:v rawvideo || continue
        tv --quiet --mode open "$in" "$out" || { fail "torvane failed ($?)"; continue; }
        if ! checked=$("$FRAME_CHECK" filtered "$in" "$out" --threshold 0=24 --threshold 1=16 \
            --threshold 2=16); then
            fail "$checked"
        else
            pass
        fi
    done 3<<'ROWS'
ffv1-1919x1079 | 1919x1079 | yuv420p
ffv1-1x1       | 1x1       | yuv420p
ffv1-2x2       | 2x2       | yuv420p
ffv1-3x1       | 3x1       | yuv420p
ffv1-5x5-410   | 5x5       | yuv410p
ROWS

    # Packed RGB into H.264, which stores YUV: the colours must come back, as near as the
    # codec's loss, whatever the input's colour tags said (RGB, or full range from PNG).
    # name | picture: streaky, noisy or grey | pixel format | clip: ffv1 tagged RGB in .mkv, or png in .mov | torvane options for OUT | least PSNR (dB) of OUT against the filtered picture
    while IFS='|' read -r -u 3 name picture format clip options bound; do
        row=$(trim "$name")
        picture=$(trim "$picture") format=$(trim "$format") clip=$(trim "$clip") bound=$(trim "$bound")
        local in="$work/$row.$clip" filtered="$work/$row-filtered.mkv" out="$work/$row-out.mp4" source psnr
        case $picture in
        streaky) source=$(streaky 64x48 "$format") ;;
        noisy) source=$(noisy 64x48 "$format") ;;
        grey) source="color=c=0xbebebe:s=64x48:r=25:d=0.2,format=$format" ;;
        esac
        if [ "$clip" = mkv ]; then
            make_clip "$in" -f lavfi -i "$source" -c:v ffv1 -colorspace rgb || continue
        else
            make_clip "$in" -f lavfi -i "$source" -c:v png || continue
        fi
        tv --quiet --mode open "$in" "$filtered" || { fail "torvane failed into .mkv ($?)"; continue; }
        # shellcheck disable=SC2086 # the options are words
        tv --quiet --mode open $options "$in" "$out" || { fail "torvane failed into .mp4 ($?)"; continue; }
        psnr=$(ffmpeg -nostdin -i "$out" -i "$filtered" \
            -lavfi '[0:v]format=gbrp[a];[1:v]format=gbrp[b];[a][b]psnr' -f null - 2>&1 |
            sed -n 's/.*PSNR .* average:\([0-9.inf]*\) .*/\1/p')
        if [ -z "$psnr" ]; then
            fail "no PSNR measured"
        elif [ "$psnr" != inf ] && ! awk -v p="$psnr" -v b="$bound" 'BEGIN { exit !(p >= b) }'; then
            fail "PSNR $psnr dB against the filtered picture, under $bound"
        else
            pass
        fi
    done 3<<'ROWS'
grey-bgra      | grey    | bgra | mkv |         | 50
bgr0-streaks   | streaky | bgr0 | mkv |         | 40
bgra-noise     | noisy   | bgra | mkv | --crf 0 | 45
rgba-png       | streaky | rgba | mov |         | 40
ROWS
}

# --- module: the same front end with the module under Wine by frame_host. Without --mode it
# runs the module's rule, the open band, so the native library runs --mode open beside it.
group_module() {
    if [ -z "${FRAME_HOST:-}" ] || [ ! -f "$FRAME_HOST" ] || ! command -v wine >/dev/null; then
        echo "skipped: no FRAME_HOST (the Windows build's frame_host.exe) or no wine"
        return 77
    fi
    export TORVANE_WINEPREFIX="$work/prefix"
    make_clip "$work/bgra.mkv" -filter_complex \
        "$(noisy 64x48 gbrp)[c];testsrc=s=64x48:r=25:d=0.4,format=gray[a];[c][a]alphamerge,format=bgra" -c:v ffv1 || return
    make_clip "$work/Bänd 'x' \"y\".mkv" -f lavfi -i "$(noisy 64x48 bgra)" -c:v ffv1 || return
    make_clip "$work/woven.mkv" -f lavfi -i "$(noisy 64x48 bgra)" -c:v ffv1 -field_order tt || return
    # name | input | torvane options for both engines
    while IFS='|' read -r -u 3 name input options; do
        row=$(trim "$name")
        input=$(trim "$input")
        local native="$work/$row-native.mkv" module="$work/-$row-module.mkv" checked
        # shellcheck disable=SC2086
        tv --quiet --mode open $options -- "$work/$input" "$native" || { fail "native library failed"; continue; }
        # shellcheck disable=SC2086
        tv --quiet --engine module --host "$FRAME_HOST" $options -- "$work/$input" "$module" ||
            { fail "module engine failed ($?)"; continue; }
        if ! checked=$("$FRAME_CHECK" same "$native" "$module"); then
            fail "the engines differ: $checked"
        else
            pass
        fi
    done 3<<'EOF'
bgra-alpha       | bgra.mkv              |
thresholds       | bgra.mkv              | --red 5 --green 60 --blue 0
odd-path         | Bänd 'x' "y".mkv      |
fields           | woven.mkv             | --fields auto
EOF
    # A frame host that is no program at all: the module engine's failure, no output left.
    row=module-host-fails
    printf 'not a program' >"$work/broken-host.exe"
    local status=0
    "$TORVANE" --quiet --engine module --host "$work/broken-host.exe" "$work/bgra.mkv" \
        "$work/broken-out.mkv" </dev/null 2>"$work/broken.err" || status=$?
    if [ "$status" != 8 ]; then
        fail "status $status, not 8 (the module engine failed): $(head -c 300 "$work/broken.err")"
    elif [ -e "$work/broken-out.mkv" ]; then
        fail "an output was left"
    elif ! grep -q . "$work/broken.err"; then
        fail "no message"
    else
        pass
    fi

    row=module-sigterm
    make_clip "$work/long.mkv" -f lavfi -i "testsrc2=s=720x480:r=25:d=40,format=bgra" -c:v ffv1 || return
    "$TORVANE" --quiet --engine module --host "$FRAME_HOST" "$work/long.mkv" "$work/long-out.mkv" </dev/null &
    local pid=$!
    # Once frames flow: the temporary output exists before Wine starts, so wait a little more.
    for _ in $(seq 100); do
        [ -n "$(find "$work" -maxdepth 1 -name '.long-out.mkv.torvane-*' -print -quit)" ] && break
        sleep 0.05
    done
    sleep 1
    local sent ended got
    sent=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid"
    got=$?
    ended=$(date +%s%N)
    if [ "$got" != 143 ]; then
        fail "status $got, not 143"
    elif [ $(((ended - sent) / 1000000)) -gt 1500 ]; then
        fail "took $(((ended - sent) / 1000000)) ms to stop"
    elif [ -e "$work/long-out.mkv" ]; then
        fail "an output was left"
    else
        pass
    fi
    check_no_leftovers
}

# --- batch: `torvane batch LIST OUTDIR`. make_batch_inputs makes a folder of small clips
# of several formats (one in a subfolder, one that is no video at all) and a list of them.
make_batch_inputs() {
    # Run inside a job array itself, the tests would see its shard.
    unset SLURM_ARRAY_TASK_ID SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_COUNT SLURM_CPUS_PER_TASK
    mkdir -p "$work/in/sub dir"
    make_clip "$work/in/a.mkv" -f lavfi -i "$(streaky)" -c:v ffv1 &&
        make_clip "$work/in/b 2.mp4" -f lavfi -i "$(streaky 64x48 yuv422p)" -c:v libx264 -crf 10 &&
        make_clip "$work/in/c.mov" -f lavfi -i "$(noisy 64x48 yuv444p)" -c:v ffv1 &&
        make_clip "$work/in/sub dir/d.mkv" -f lavfi -i "$(streaky 48x32 gbrp)" -c:v ffv1 &&
        make_clip "$work/in/e.avi" -f lavfi -i "$(streaky)" -c:v ffv1 || return 1
    echo "no video here" >"$work/in/bad.mkv"
    printf '%s\n' "$work/in/a.mkv" "$work/in/b 2.mp4" "$work/in/bad.mkv" "$work/in/c.mov" \
        "$work/in/sub dir/d.mkv" "$work/in/e.avi" >"$work/list.txt"
}

# check_batch_output IN OUT: OUT decodes to what torvane alone makes of IN.
check_batch_output() {
    local single="$work/single.mkv"
    tv --quiet "$1" "$single" || { fail "torvane alone failed on $1"; return 1; }
    "$FRAME_CHECK" same "$single" "$2" >/dev/null || { fail "$2 is not torvane's output of $1"; return 1; }
}

# manifest_count STATUS INPUT: how many lines of the manifests say STATUS of INPUT.
manifest_count() {
    cat "$work/out/"manifest-*.jsonl 2>/dev/null |
        jq -r --arg s "$1" --arg i "$2" 'select(.status == $s and .input == $i) | .input' | wc -l
}

# make_short_list: a long clip between two short ones, in $work/short-list.txt.
make_short_list() {
    make_clip "$work/in/long.mkv" -f lavfi -i "testsrc2=s=1280x720:r=25:d=6" -pix_fmt yuv422p10le -c:v ffv1 -threads 4 || return 1
    printf '%s\n' "$work/in/a.mkv" "$work/in/long.mkv" "$work/in/c.mov" >"$work/short-list.txt"
}

# start_inside_long: a batch of the short list into a new $work/out, in the background
# (its id in the caller's pid), returning once it is inside the long clip.
start_inside_long() {
    rm -rf "$work/out"
    "$TORVANE" batch "$work/short-list.txt" "$work/out" --quiet </dev/null 2>/dev/null &
    pid=$!
    for _ in $(seq 200); do
        [ -n "$(find "$work/out" -name '.long.mkv.torvane-*' -print -quit 2>/dev/null)" ] && break
        sleep 0.05
    done
}

# --- batch_shards: each shard takes the files whose place in the list is its index modulo
# the count, by --shard or by Slurm's array variables; together they make every file once,
# each as torvane alone makes it, beside the manifest of each task.
group_batch_shards() {
    make_batch_inputs || return
    local inputs
    mapfile -t inputs <"$work/list.txt"
    # name | how each of the 3 tasks is told its shard (by the option, or as tasks 4 to 6 of
    # an array whose ids start at 4)
    while IFS='|' read -r -u 3 name how; do
        row=$(trim "$name") how=$(trim "$how")
        rm -rf "$work/out"
        local task
        for task in 0 1 2; do
            if [ "$how" = option ]; then
                tv batch "$work/list.txt" "$work/out" --quiet --shard "$task/3"
            else
                SLURM_ARRAY_TASK_ID=$((task + 4)) SLURM_ARRAY_TASK_MIN=4 SLURM_ARRAY_TASK_COUNT=3 \
                    tv batch "$work/list.txt" "$work/out" --quiet
            fi 2>/dev/null
        done
        local place wrong=""
        for place in "${!inputs[@]}"; do
            local input=${inputs[$place]} expected="manifest-$((place % 3))-of-3.jsonl"
            [ "$(manifest_count started "$input")" = 1 ] || wrong+=" ${input##*/}: started $(manifest_count started "$input") times;"
            grep -qF "\"input\":\"$input\"" "$work/out/$expected" 2>/dev/null || wrong+=" ${input##*/} not in $expected;"
        done
        [ -z "$wrong" ] || { fail "$wrong"; continue; }
        local ok=yes
        check_batch_output "$work/in/a.mkv" "$work/out/a.mkv" || ok=no
        check_batch_output "$work/in/b 2.mp4" "$work/out/b 2.mkv" || ok=no
        check_batch_output "$work/in/sub dir/d.mkv" "$work/out/sub dir/d.mkv" || ok=no
        [ "$ok" = yes ] && pass
        check_no_leftovers
    done 3<<'EOF'
by-option | option
by-slurm  | slurm
EOF
    row=folder-list
    rm -rf "$work/out"
    tv batch "$work/in" "$work/out" --quiet 2>/dev/null
    local made
    made=$(cd "$work/out" 2>/dev/null && find . -name '*.mkv' ! -name '.*' | sort | paste -sd' ')
    if [ "$made" != "./a.mkv ./b 2.mkv ./c.mkv ./e.mkv ./sub dir/d.mkv" ]; then
        fail "made from the folder: $made"
    else
        pass
    fi
}

# made_list OUTDIR: the outputs and masks made under OUTDIR (not hidden files), in order.
made_list() { (cd "$1" 2>/dev/null && find . -name '*.mkv' ! -name '.*' | sort | paste -sd' '); }

# --- batch_walk: a folder given as LIST is walked once over each real folder and file,
# whatever links lie in it; OUTDIR, other batches' outputs and hidden names are not taken;
# the walk stops on a signal; an empty folder is told.
group_batch_walk() {
    unset SLURM_ARRAY_TASK_ID SLURM_ARRAY_TASK_MIN SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_STEP \
        SLURM_ARRAY_TASK_COUNT SLURM_CPUS_PER_TASK
    mkdir -p "$work/clips"
    make_clip "$work/clips/a.mkv" -f lavfi -i "$(streaky)" -c:v ffv1 &&
        make_clip "$work/clips/b.mkv" -f lavfi -i "$(streaky 48x32)" -c:v ffv1 || return
    # name | how the folder is laid out | options | status | outputs made (under OUT) | what
    # stderr says (@ is the folder walked)
    while IFS='|' read -r -u 3 name layout options expected made said; do
        row=$(trim "$name") layout=$(trim "$layout") options=$(trim "$options")
        expected=$(trim "$expected") made=$(trim "$made") said=$(trim "$said")
        local src="$work/src" out="$work/out"
        rm -rf "$src" "$out" "$work/other"
        mkdir -p "$src/d"
        cp "$work/clips/a.mkv" "$src/a.mkv"
        cp "$work/clips/b.mkv" "$src/d/b.mkv"
        case $layout in
        out-inside) out="$src/clean" ;;
        link-back) ln -s .. "$src/d/up" ;;
        two-links) ln -s .. "$src/d/up" && ln -s ../d "$src/d/again" ;;
        link-outside) mkdir -p "$work/other" && cp "$work/clips/b.mkv" "$work/other/c.mkv" &&
            ln -s ../../other "$src/d/linked" && ln -s . "$work/other/self" ;;
        same-file) ln -s a.mkv "$src/soft.mkv" && ln "$src/a.mkv" "$src/hard.mkv" ;;
        old-batch) mkdir -p "$src/old" && tv batch "$src/d" "$src/old" --quiet --mask 2>/dev/null ;;
        old-records) mkdir -p "$src/old" && tv batch "$src/d" "$src/old" --quiet --mask 2>/dev/null &&
            rm "$src/old/"manifest-*.jsonl ;;
        hidden) mkdir -p "$src/.Trashes" && cp "$work/clips/a.mkv" "$src/.Trashes/t.mkv" &&
            printf 'resource fork' >"$src/._a.mkv" ;;
        esac
        local status err rerun=""
        # shellcheck disable=SC2086
        tv batch "$src" "$out" $options 2>"$work/err"
        status=$?
        if [ "$layout" = out-inside ]; then
            # The run again must take its own outputs for none of its inputs.
            # shellcheck disable=SC2086
            tv batch "$src" "$out" $options 2>"$work/err"
            status=$?
            rerun=$(cat "$out/"manifest-*.jsonl | jq -r 'select(.status and .status != "started") | .status' | sort | uniq -c | paste -sd' ' | tr -s ' ')
        fi
        err=$(cat "$work/err")
        local got
        got=$(made_list "$out")
        if [ "$status" != "$expected" ]; then
            fail "status $status, not $expected: $err"
        elif [ "$got" != "$made" ]; then
            fail "made \"$got\", not \"$made\""
        elif [ -n "$said" ] && ! grep -qF -- "${said//@/$src}" <<<"$err"; then
            fail "stderr does not say \"$said\": $err"
        elif [ -n "$rerun" ] && [ "$rerun" != " 2 done 2 skipped" ]; then
            fail "the manifests say$rerun"
        else
            pass
        fi
    done 3<<'EOF2'
out-inside    | out-inside   | --mask    | 0 | ./a.mask.mkv ./a.mkv ./d/b.mask.mkv ./d/b.mkv | not walked: @/clean is the batch's OUTDIR
link-back     | link-back    |           | 0 | ./a.mkv ./d/b.mkv                             | not followed: @/d/up leads to a folder walked already
two-links     | two-links    |           | 0 | ./a.mkv ./d/b.mkv                             | not followed: @/d/again leads to a folder walked already
link-outside  | link-outside |           | 0 | ./a.mkv ./d/b.mkv ./d/linked/c.mkv            | not followed: @/d/linked/self leads to a folder walked already
same-file     | same-file    |           | 0 | ./a.mkv ./d/b.mkv                             | taken once: @/soft.mkv is the same file as @/a.mkv
other-batch   | old-batch    |           | 0 | ./a.mkv ./d/b.mkv                             | not walked: @/old holds a batch's manifests
outputs-kept  | old-records  |           | 0 | ./a.mkv ./d/b.mkv                             | not taken: 2 files under @ with a batch's record beside them
hidden-skip   | hidden       |           | 0 | ./a.mkv ./d/b.mkv                             |
hidden-asked  | hidden       | --hidden  | 1 | ./.Trashes/t.mkv ./a.mkv ./d/b.mkv            | cannot read @/._a.mkv
EOF2
    # A walk too long to wait for is stopped by the first signal, before any work.
    row=stopped-in-walk
    rm -rf "$work/wide" "$work/out"
    local i
    for i in {0..299}; do mkdir -p "$work/wide/$i/"{0..199} || return; done
    cp "$work/clips/a.mkv" "$work/wide/299/"
    "$TORVANE" batch "$work/wide" "$work/out" --quiet </dev/null 2>"$work/err" &
    local pid=$! walking=no
    for _ in $(seq 500); do
        if ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -- "-> $work/wide/"; then
            walking=yes
            break
        fi
        sleep 0.01
    done
    kill -TERM "$pid" 2>/dev/null
    timeout 30 tail --pid="$pid" -f /dev/null
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" # a walk deaf to the signal
    wait "$pid"
    local status=$?
    if [ "$walking" != yes ]; then
        fail "never seen inside the walk (status $status)"
    elif [ "$status" != 143 ] || [ -e "$work/out" ]; then
        fail "status $status, OUTDIR $(ls -d "$work/out" 2>/dev/null || echo 'not made'): $(cat "$work/err")"
    else
        pass
    fi
    rm -rf "$work/wide"
    # name | what the folder holds | status | what stderr says
    while IFS='|' read -r -u 3 name holds status said; do
        row=$(trim "$name") holds=$(trim "$holds") status=$(trim "$status") said=$(trim "$said")
        rm -rf "$work/empty" "$work/out"
        mkdir -p "$work/empty/sub"
        [ "$holds" = hidden ] && cp "$work/clips/a.mkv" "$work/empty/._a.mkv"
        local err
        err=$(tv batch "$work/empty" "$work/out" 2>&1)
        local got=$?
        if [ "$got" != "$status" ] || ! grep -qF -- "${said//@/$work/empty}" <<<"$err"; then
            fail "status $got: $err"
        else
            pass
        fi
    done 3<<'EOF2'
empty-folder   | nothing | 4 | no video file in the folder @ (is the archive's disk mounted?)
only-hidden    | hidden  | 4 | no video file in the folder @ (hidden names skipped: 1; --hidden takes them)
EOF2
}

# --- batch_list: LIST as a file of paths must be text; its relative lines are taken from its
# own folder wherever the batch runs; a file listed twice is taken once; an empty list is
# told; a job array's tasks take their places whatever the array's step.
group_batch_list() {
    make_batch_inputs || return
    unset SLURM_ARRAY_TASK_MAX SLURM_ARRAY_TASK_STEP
    mkdir -p "$work/elsewhere/deep" "$work/lists"
    printf '%s\n' "$work/in/a.mkv" "$work/in/c.mov" "$work/in/a.mkv" "$work/in/./sub dir/../a.mkv" "$work/in/c.mov" >"$work/twice.txt"
    : >"$work/empty.txt"
    printf '\n\n' >"$work/blank.txt"
    head -c 4000 "$work/in/a.mkv" >"$work/tape"
    # Relative lines, from the list's own folder, one of them up and over.
    printf '%s\n' "../in/a.mkv" "../in/sub dir/d.mkv" >"$work/lists/relative.txt"
    # name | LIST | status | outputs made | what stderr says (@ is the work folder) | lines of stderr at most
    while IFS='|' read -r -u 3 name list status made said most; do
        row=$(trim "$name") list=$(trim "$list") status=$(trim "$status") made=$(trim "$made")
        said=$(trim "$said") most=$(trim "$most")
        rm -rf "$work/out"
        local err got
        err=$(cd "$work/elsewhere/deep" && tv batch "${list//@/$work}" "$work/out" 2>&1)
        got=$?
        if [ "$got" != "$status" ]; then
            fail "status $got, not $status: $(head -c 600 <<<"$err")"
        elif [ "$(made_list "$work/out")" != "$made" ]; then
            fail "made \"$(made_list "$work/out")\", not \"$made\""
        elif ! grep -qF -- "${said//@/$work}" <<<"$err"; then
            fail "stderr does not say \"${said//@/$work}\": $(head -c 600 <<<"$err")"
        elif [ "$(wc -l <<<"$err")" -gt "$most" ]; then
            fail "$(wc -l <<<"$err") lines on stderr: $(head -c 600 <<<"$err")"
        elif [ -n "$made" ] && [ "$(cat "$work/out/"manifest-*.jsonl | jq -r 'select(.status) | .status' | grep -vc '^started$')" != "$(find "$work/out" -name '*.mkv' ! -name '.*' | wc -l)" ]; then
            fail "manifest: $(cat "$work/out/"manifest-*.jsonl)"
        else
            pass
        fi
    done 3<<'EOF2'
video-as-list  | @/in/a.mkv             | 2 |                               | LIST @/in/a.mkv is a video file, not a list of paths | 1
binary-as-list | @/tape                 | 2 |                               | LIST @/tape is not a text file of paths (line 1 holds byte | 1
empty-list     | @/empty.txt            | 4 |                               | the list @/empty.txt names no file | 1
blank-list     | @/blank.txt            | 4 |                               | the list @/blank.txt names no file | 1
listed-twice   | @/twice.txt            | 0 | ./a.mkv ./c.mkv               | taken once: line 4 of @/twice.txt (@/in/./sub dir/../a.mkv) is the same file as line 1 (@/in/a.mkv) | 6
relative-lines | @/lists/relative.txt   | 0 | ./a.mkv ./sub dir/d.mkv       | done @/lists/../in/sub dir/d.mkv | 2
relative-list  | ../../lists/relative.txt | 0 | ./a.mkv ./sub dir/d.mkv       | done ../../lists/../in/a.mkv | 2
EOF2
    # The job script of slurm-batch.sh, started in another folder (as a node's job may be),
    # finds the list's relative lines. The stand-in sbatch runs the script it is given there.
    row=slurm-script-elsewhere
    rm -rf "$work/out"
    local scripts
    scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
    printf '#!/bin/sh\nfor script; do :; done\ncd "%s" && bash "$script" >/dev/null 2>&1\necho 4711\n' \
        "$work/elsewhere/deep" >"$work/sbatch"
    chmod +x "$work/sbatch"
    (cd "$work/lists" && TORVANE="$TORVANE" SBATCH="$work/sbatch" timeout 120 \
        bash "$scripts/slurm-batch.sh" relative.txt "$work/out" --tasks 1 --quiet >/dev/null)
    if [ "$(made_list "$work/out")" = "./a.mkv ./sub dir/d.mkv" ]; then pass; else fail "made \"$(made_list "$work/out")\": $(cat "$work/out/slurm/"*.log 2>/dev/null)"; fi
    # name | the array's ids | MIN MAX STEP COUNT | whether its tasks run or are refused
    local inputs
    mapfile -t inputs <"$work/list.txt"
    while IFS='|' read -r -u 3 name ids shape runs; do
        row=$(trim "$name") runs=$(trim "$runs")
        local min max step count
        read -r min max step count <<<"$shape"
        rm -rf "$work/out"
        local id wrong=""
        for id in $ids; do
            local got
            SLURM_ARRAY_TASK_ID=$id SLURM_ARRAY_TASK_MIN=$min SLURM_ARRAY_TASK_MAX=$max \
                SLURM_ARRAY_TASK_STEP=$step SLURM_ARRAY_TASK_COUNT=$count \
                tv batch "$work/list.txt" "$work/out" --quiet 2>"$work/err"
            got=$?
            # 1: a task whose share holds the bad file.
            if [ "$runs" = refused ] && [ "$got" != 2 ]; then
                wrong+=" task $id: status $got, not refused;"
            elif [ "$runs" = run ] && [ "$got" != 0 ] && [ "$got" != 1 ]; then
                wrong+=" task $id: status $got ($(cat "$work/err"));"
            fi
        done
        if [ "$runs" = refused ]; then
            [ -z "$(ls "$work/out" 2>/dev/null)" ] || wrong+=" made: $(ls "$work/out");"
            grep -qF "do not run evenly from MIN to MAX by STEP" "$work/err" || wrong+=" said: $(cat "$work/err");"
        else
            local place
            for place in "${!inputs[@]}"; do
                local input=${inputs[$place]} expected="manifest-$((place % count))-of-$count.jsonl"
                grep -qF "\"input\":\"$input\"" "$work/out/$expected" 2>/dev/null || wrong+=" ${input##*/} not in $expected;"
                [ "$(manifest_count started "$input")" = 1 ] || wrong+=" ${input##*/} started $(manifest_count started "$input") times;"
            done
        fi
        if [ -z "$wrong" ]; then pass; else fail "$wrong"; fi
    done 3<<'EOF2'
array-step   | 0 2 4 6 | 0 6 2 4 | run
array-offset | 3 6 9   | 3 9 3 3 | run
array-gaps   | 0 1 5   | 0 5 1 3 | refused
EOF2
}

# --- batch_resume: a rerun skips what is made from the same input with the same options and
# makes again what is not; a task stopped or killed inside a file leaves no partial file, and
# a rerun finishes the rest without making anything twice.
group_batch_resume() {
    make_batch_inputs || return
    row=rerun-skips
    tv batch "$work/list.txt" "$work/out" --quiet --stats 2>/dev/null
    local before
    before=$(stat -c %y "$work/out/a.mkv" 2>/dev/null)
    tv batch "$work/list.txt" "$work/out" --quiet --stats --threads 3 2>/dev/null
    if [ "$(manifest_count skipped "$work/in/a.mkv")" != 1 ] || [ "$(stat -c %y "$work/out/a.mkv" 2>/dev/null)" != "$before" ]; then
        fail "a.mkv was not skipped: $(cat "$work/out/"manifest-*.jsonl 2>/dev/null)"
    else
        pass
    fi
    # name | what changes before the rerun | status of a.mkv in the rerun
    while IFS='|' read -r -u 3 name change status; do
        row=$(trim "$name") change=$(trim "$change") status=$(trim "$status")
        local options=(--stats) made='["output","stats"]'
        case $change in
        options) options+=(--mode open) ;;
        mask) options+=(--mask) made='["mask","output","stats"]' ;;
        touched) touch -d '2001-02-03' "$work/in/a.mkv" ;;
        removed) rm -f "$work/out/a.mkv" ;;
        stats-removed) rm -f "$work/out/a.stats.jsonl" ;;
        cut) truncate -s 1000 "$work/out/a.mkv" ;;
        emptied) : >"$work/out/a.mkv" ;;
        stats-cut) truncate -s 10 "$work/out/a.stats.jsonl" ;;
        # A record as torvane wrote them before they held the files made.
        old-record | old-record-cut)
            # (sed, not jq: jq may round the nanoseconds of the time)
            sed -E 's/"made":\{("[a-z]+":\{[^}]*\},?)*\},//' "$work/out/.a.mkv.record" >"$work/record" &&
                mv "$work/record" "$work/out/.a.mkv.record"
            ! grep -q '"made"' "$work/out/.a.mkv.record" || fail "the record kept its files made"
            [ "$change" = old-record ] || truncate -s 1000 "$work/out/a.mkv"
            ;;
        esac
        rm -f "$work/out/"manifest-*.jsonl
        tv batch "$work/list.txt" "$work/out" --quiet "${options[@]}" 2>/dev/null
        local got
        got=$(cat "$work/out/"manifest-*.jsonl 2>/dev/null |
            jq -r --arg i "$work/in/a.mkv" 'select(.input == $i and .status != "started") | .status')
        if [ "$got" != "$status" ]; then
            fail "a.mkv $got, not $status"
        elif [ "$change" = mask ] && [ ! -s "$work/out/a.mask.mkv" ]; then
            fail "no mask beside the output"
        elif [ "$status" = done ] && [ "$change" != options ] && ! check_batch_output "$work/in/a.mkv" "$work/out/a.mkv"; then
            :
        elif [ "$(jq -c '.made | keys' "$work/out/.a.mkv.record" 2>/dev/null)" != "$made" ]; then
            fail "the record holds $(jq -c '.made | keys' "$work/out/.a.mkv.record" 2>/dev/null) of the files made, not $made"
        else
            pass
        fi
        # Back to the options of the first run for the next row.
        tv batch "$work/list.txt" "$work/out" --quiet --stats 2>/dev/null
    done 3<<'EOF'
same-again    | nothing       | skipped
other-options | options       | done
with-mask     | mask          | done
input-touched | touched       | done
output-gone   | removed       | done
stats-gone    | stats-removed | done
output-cut    | cut           | done
output-empty  | emptied       | done
stats-cut     | stats-cut     | done
old-record    | old-record    | skipped
old-record-cut| old-record-cut| done
EOF
    # The signal sent while the task is inside the long clip.
    make_short_list || return
    # name | signal | status of the task
    while IFS='|' read -r -u 3 name signal status; do
        row=$(trim "$name") signal=$(trim "$signal") status=$(trim "$status")
        local pid
        start_inside_long
        sleep 0.3
        kill "-$signal" "$pid"
        wait "$pid"
        local got=$?
        if [ "$got" != "$status" ]; then
            fail "status $got, not $status"
            continue
        fi
        if [ "$(manifest_count done "$work/in/a.mkv")" != 1 ] || [ -e "$work/out/long.mkv" ]; then
            fail "not stopped inside long.mkv: $(cat "$work/out/"manifest-*.jsonl 2>/dev/null)"
            continue
        fi
        # A killed run's temporary is taken for abandoned once a minute old (see the leftovers
        # group): the rerun comes later here.
        find "$work/out" -name '.long.mkv.torvane-*' -exec touch -d '-2 minutes' {} +
        tv batch "$work/short-list.txt" "$work/out" --quiet 2>/dev/null
        if [ "$(manifest_count done "$work/in/a.mkv")" != 1 ] || [ "$(manifest_count skipped "$work/in/a.mkv")" != 1 ]; then
            fail "a.mkv made again: $(cat "$work/out/"manifest-*.jsonl)"
        elif [ "$(manifest_count done "$work/in/long.mkv")" != 1 ] || [ "$(manifest_count done "$work/in/c.mov")" != 1 ]; then
            fail "the rest not finished: $(cat "$work/out/"manifest-*.jsonl)"
        else
            check_batch_output "$work/in/long.mkv" "$work/out/long.mkv" && pass
        fi
        check_no_leftovers
    done 3<<'EOF'
terminated | TERM | 143
killed     | KILL | 137
EOF
}

# --- batch_report: a bad file is failed with its reason and never stops the others; the
# exit status says a file failed; --report merges the manifests into one table.
group_batch_report() {
    make_batch_inputs || return
    tv batch "$work/list.txt" "$work/out" --quiet --shard 0/2 2>"$work/err0"
    local first=$?
    tv batch "$work/list.txt" "$work/out" --shard 1/2 2>"$work/err1"
    local second=$?
    tv batch "$work/list.txt" "$work/out" --quiet --shard 1/2 2>/dev/null
    local report reported
    report=$("$TORVANE" batch --report "$work/out" 2>&1)
    reported=$?
    local reason="cannot read $work/in/bad.mkv: Invalid data found when processing input"
    # name | what | expected
    while IFS='|' read -r -u 3 name what expected; do
        row=$(trim "$name") what=$(trim "$what") expected=$(trim "$expected")
        local got
        case $what in
        status-with-bad) got=$first ;;
        status-without) got=$second ;;
        report-status) got=$reported ;;
        failed-line) got=$(jq -r 'select(.status == "failed") | "\(.exit_code) \(.error)"' "$work/out/manifest-0-of-2.jsonl" 2>/dev/null) ;;
        quiet-tells-failed) got=$(grep -c '^torvane batch: \[2/3\] failed ' "$work/err0") ;;
        line-per-file) got=$(grep -c '^torvane batch: \[[1-3]/3\] done ' "$work/err1") ;;
        report-bad) got=$(grep -A1 '^failed ' <<<"$report" | tail -1 | sed 's/^ *//') ;;
        report-row) got=$(grep '/in/sub dir/d.mkv$' <<<"$report" | awk '{ print $1, $2 }') ;;
        report-totals) got=$(grep '^6 files:' <<<"$report") ;;
        esac
        expected=${expected//REASON/$reason}
        if [ "$got" = "$expected" ]; then pass; else fail "got \"$got\", not \"$expected\""; fi
    done 3<<'EOF'
bad-one-fails      | status-with-bad    | 1
others-succeed     | status-without     | 0
report-says-failed | report-status      | 1
reason-kept        | failed-line        | 3 REASON
quiet-tells-failed | quiet-tells-failed | 1
line-per-file      | line-per-file      | 3
report-reason      | report-bad         | REASON
report-made        | report-row         | done 10
report-totals      | report-totals      | 6 files: 5 done, 0 skipped, 1 failed, 0 stopped, 0 unfinished
EOF
    # The report counts the list's files and reads every line: half a batch (one task of
    # two run, on a list without a bad file) and a manifest with lines that do not read
    # are not all well.
    grep -v bad.mkv "$work/list.txt" >"$work/good-list.txt"
    tv batch "$work/good-list.txt" "$work/half" --quiet --shard 0/2 2>/dev/null
    printf '%s\n' "$work/in/a.mkv" >"$work/one-list.txt"
    tv batch "$work/one-list.txt" "$work/lines" --quiet 2>/dev/null
    printf 'junk\n{"input":"%s","outp' "$work/in/a.mkv" >>"$work/lines/manifest-0-of-1.jsonl"
    local half lines
    half=$("$TORVANE" batch --report "$work/half" 2>&1; echo "status $?")
    lines=$("$TORVANE" batch --report "$work/lines" 2>&1; echo "status $?")
    # A rerun's lines read even after a line cut off.
    tv batch "$work/one-list.txt" "$work/lines" --quiet 2>/dev/null
    local rerun
    rerun=$("$TORVANE" batch --report "$work/lines" 2>&1; echo "status $?")
    # name | report | one of its lines
    while IFS='|' read -r -u 3 name which expected; do
        row=$(trim "$name") which=$(trim "$which") expected=$(trim "$expected")
        local got
        case $which in
        half) got=$half ;;
        lines) got=$lines ;;
        rerun) got=$rerun ;;
        esac
        if grep -qxF -- "$expected" <<<"$got"; then pass; else fail "no line \"$expected\" in: $got"; fi
    done 3<<'EOF'
half-status         | half  | status 1
half-totals         | half  | 5 files: 3 done, 0 skipped, 0 failed, 0 stopped, 0 unfinished, 2 not started
half-missing-shard  | half  | never ran: the task of manifest-1-of-2.jsonl
lines-status        | lines | status 1
lines-junk          | lines | unreadable: manifest-0-of-1.jsonl line 4
lines-cut-off       | lines | unreadable: manifest-0-of-1.jsonl line 5
lines-rerun-reads   | rerun | 1 files: 1 done, 0 skipped, 0 failed, 0 stopped, 0 unfinished
lines-rerun-cut-off | rerun | unreadable: manifest-0-of-1.jsonl line 5
EOF
    row=bar-on-terminal
    local shown
    shown=$(TERM=dumb timeout 60 script -qefc "$(printf '%q ' "$TORVANE" batch "$work/list.txt" "$work/tty-out")" /dev/null </dev/null)
    if grep -q '\] 6/6 files .* files/s' <<<"$shown"; then pass; else fail "no bar over the files in: $shown"; fi
    row=file-named-batch
    cp "$work/in/a.mkv" "$work/batch"
    if (cd "$work" && tv --quiet ./batch plain.mkv) && [ -s "$work/plain.mkv" ]; then pass; else fail "./batch not cleaned"; fi
}

# --- batch_outputs: every file a batch writes (outputs, masks, stats, records) is its own:
# an input whose files another input's would overwrite fails, records fit the folder's name
# limit however long the name, and two batches on one OUTDIR never make the same file both.
group_batch_outputs() {
    make_batch_inputs || return
    # name | the inputs, in the list's order | options | the status of each in the run and the rerun
    while IFS='|' read -r -u 3 name inputs options expected; do
        row=$(trim "$name") expected=$(trim "$expected")
        read -r -a inputs <<<"$inputs"
        read -r -a options <<<"$options"
        rm -rf "$work/out" "$work/named"
        mkdir -p "$work/named"
        local input list=() source="$work/in/a.mkv"
        for input in "${inputs[@]}"; do
            input=${input//LONG/$(printf 'x%.0s' $(seq 241))}
            cp "$source" "$work/named/$input"
            list+=("$work/named/$input")
            source="$work/in/c.mov"
        done
        printf '%s\n' "${list[@]}" >"$work/named-list.txt"
        local got="" run
        for run in 1 2; do
            rm -f "$work/out/"manifest-*.jsonl
            tv batch "$work/named-list.txt" "$work/out" --quiet "${options[@]}" 2>/dev/null
            got+="$run:"
            for input in "${list[@]}"; do
                got+=" $(jq -r --arg i "$input" 'select(.input == $i and .status != "started") | .status' "$work/out/"manifest-*.jsonl 2>/dev/null | paste -sd+)"
            done
            got+=" "
        done
        got=${got% }
        local long wrong=""
        long=$(find "$work/out" -name '*.record' -printf '%f\n' | awk 'length > 255')
        # Each file made is what torvane alone makes of its input, mask and all.
        local first=${got#1: } place=0 status
        for status in ${first%% 2:*}; do
            input=${list[$place]} place=$((place + 1))
            [ "$status" = done ] || continue
            local output="$work/out/$(basename "${input%.*}")"
            tv --quiet "$input" "$work/single.mkv" --mask "$work/single-mask.mkv" 2>/dev/null
            "$FRAME_CHECK" same "$work/single.mkv" "$output.mkv" >/dev/null 2>&1 || wrong+=" $output.mkv"
            if [[ " ${options[*]} " = *" --mask "* ]]; then
                "$FRAME_CHECK" same "$work/single-mask.mkv" "$output.mask.mkv" >/dev/null 2>&1 || wrong+=" $output.mask.mkv"
            fi
        done
        if [ "$got" != "$expected" ]; then
            fail "got \"$got\", not \"$expected\": $(jq -r 'select(.error != "") | .error' "$work/out/"manifest-*.jsonl 2>/dev/null | sort -u)"
        elif [ -n "$long" ]; then
            fail "a record's name is too long: $long"
        elif [ -n "$wrong" ]; then
            fail "not torvane's own:$wrong"
        else
            pass
        fi
        check_no_leftovers
    done 3<<'EOF'
mask-clash         | tape.mkv tape.mask.avi   | --mask | 1: done failed 2: skipped failed
mask-clash-reverse | tape.mask.avi tape.mkv   | --mask | 1: done failed 2: skipped failed
no-mask-no-clash   | tape.mkv tape.mask.avi   |        | 1: done done 2: skipped skipped
long-name          | LONGxxxxxx.mkv           |        | 1: done 2: skipped
long-names-alike   | LONGxxxxxx.mkv LONGxxxxxy.mkv |   | 1: done done 2: skipped skipped
EOF
    # Two batches on one OUTDIR and shard: the second, started while the first makes the long
    # clip, skips it as held and makes what is left; the first then skips what the second
    # made. A task killed inside a file holds it no longer.
    make_short_list || return
    # name | how the first batch ends | what else than done the batches say of long.mkv | done lines of each file
    while IFS='|' read -r -u 3 name ending second expected; do
        row=$(trim "$name") ending=$(trim "$ending") second=$(trim "$second") expected=$(trim "$expected")
        local pid
        start_inside_long
        if [ "$ending" = killed ]; then
            kill -KILL "$pid"
            wait "$pid"
            # Old enough to be taken for abandoned (see the leftovers group).
            find "$work/out" -name '.long.mkv.torvane-*' -exec touch -d '-2 minutes' {} +
        fi
        tv batch "$work/short-list.txt" "$work/out" --quiet 2>"$work/second-err"
        local status=$?
        [ "$ending" = killed ] || wait "$pid"
        local said got="" input
        said=$(jq -r --arg i "$work/in/long.mkv" 'select(.input == $i and .status != "started" and .status != "done") | .status' \
            "$work/out/manifest-0-of-1.jsonl" 2>/dev/null | paste -sd+)
        for input in a.mkv long.mkv c.mov; do
            got+="$(manifest_count done "$work/in/$input") "
        done
        got=${got% }
        if [ "$got" != "$expected" ]; then
            fail "made $got times, not $expected: $(cat "$work/out/manifest-0-of-1.jsonl")"
        elif [ "$status" != 0 ] || [ "$said" != "$second" ]; then
            fail "the second batch: status $status, long.mkv \"$said\" (not \"$second\")"
        elif [ "$second" = held ] && ! grep -q '^torvane batch: \[2/3\] held .*long.mkv: another task is making it$' "$work/second-err"; then
            fail "the held file not told: $(cat "$work/second-err")"
        else
            check_batch_output "$work/in/long.mkv" "$work/out/long.mkv" && pass
        fi
        check_no_leftovers
    done 3<<'EOF'
two-batches-one-shard | finishes | held | 1 1 1
holder-killed         | killed   |      | 1 1 1
EOF
}

if ! declare -F "group_$group" >/dev/null; then
    echo "unknown group $group" >&2
    exit 2
fi
"group_$group"
skip=$?
[ "$skip" -eq 77 ] && exit 77
if [ "$failures" -gt 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
exit 0
