#!/usr/bin/env bash
# Cleans a video of one-row line noise with the Video Torvane module: ffmpeg decodes it
# to raw BGRA frames, frame_host runs them through the module under Wine, ffmpeg encodes
# the result with the input's frame rate, aspect and audio.
#
#   scripts/clean-video.sh [options] IN OUT
#
# Run scripts/clean-video.sh --help for the options.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    cat <<'EOF'
usage: clean-video.sh [options] [--] IN OUT

Removes one-row spikes (dropout streaks, line noise) from the video IN, column by column
and per colour channel, with the Video Torvane module, and writes OUT. The audio streams
and the frame rate are carried over. OUT appears only when every stage has succeeded; it
is replaced if it exists.

Output format, by OUT's extension:
  .mkv                 H.264 (quality 16), audio copied
  .mp4 .m4v .mov       H.264 (quality 16), AAC audio (copied when it is AAC already)
  .avi                 HuffYUV (lossless RGB), 16-bit PCM audio: for editing further
  --lossless           FFV1 (lossless RGB) in .mkv, audio copied: for archiving

Options:
  --red N, --green N, --blue N
                       a channel's noise threshold, 0 to 255 (defaults red 24, green 24,
                       blue 32, or what the module last had confirmed in this Wine prefix):
                       a spike is replaced by the mean of the nearby samples of its column
                       that lie within this distance of it. Larger values catch stronger
                       spikes and also touch more fine detail.
  --settings FILE      thresholds from a settings file (see frame_host --help); --red,
                       --green and --blue override single channels of it
  --lossless           encode FFV1 into OUT, which must end in .mkv
  --no-filter          pass the frames through unchanged (a plain copy in place of the
                       module), to measure what the rest of the pipeline costs
  --host EXE           the frame_host program; the module beside it is used (default:
                       build/win32/tools/frame_host/frame_host.exe in this repository,
                       built first with the CMake preset win32)
  --quiet              no progress line
  -h, --help           show this text

Without WINEPREFIX set, the script runs itself inside a throwaway Wine prefix
(scripts/with-wine.sh); with it set, it uses that prefix.
EOF
}

die() {
    echo "clean-video: $*" >&2
    exit 1
}

arguments=("$@")
thresholds=()
settings=""
lossless=0
filter=1
quiet=0
host=""
positional=()
while [ $# -gt 0 ]; do
    case $1 in
    --red | --green | --blue)
        [ $# -ge 2 ] || die "$1 needs a value"
        [[ $2 =~ ^[0-9]{1,3}$ ]] && [ "$((10#$2))" -le 255 ] ||
            die "$1 needs a whole number from 0 to 255, not \"$2\""
        thresholds+=("$1" "$((10#$2))")
        shift 2
        ;;
    --settings)
        [ $# -ge 2 ] || die "--settings needs a file"
        settings=$2
        shift 2
        ;;
    --host)
        [ $# -ge 2 ] || die "--host needs a program"
        host=$2
        shift 2
        ;;
    --lossless) lossless=1; shift ;;
    --no-filter) filter=0; shift ;;
    --quiet) quiet=1; shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; positional+=("$@"); break ;;
    -*) die "unknown option $1 (try --help)" ;;
    *) positional+=("$1"); shift ;;
    esac
done
[ ${#positional[@]} -eq 2 ] || die "give an input and an output file (try --help)"
input=${positional[0]}
output=${positional[1]}

for tool in ffmpeg ffprobe; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/ensure-setup.sh installs it)"
done
[ -f "$input" ] && [ -r "$input" ] || die "cannot read input $input"
[ ! -d "$output" ] || die "output $output is a folder"
out_dir=$(dirname -- "$output")
[ -d "$out_dir" ] && [ -w "$out_dir" ] || die "cannot write into folder $out_dir"
if [ -e "$output" ] && [ "$input" -ef "$output" ]; then
    die "output and input are the same file"
fi
if [ -n "$settings" ]; then
    [ -f "$settings" ] && [ -r "$settings" ] || die "cannot read settings file $settings"
fi
if [ "$filter" -eq 1 ]; then
    command -v wine >/dev/null || die "wine is not installed (scripts/ensure-setup.sh installs it)"
    if [ -z "$host" ]; then
        # Our own build, brought up to date (a no-op when it is).
        host="$root/build/win32/tools/frame_host/frame_host.exe"
        (cd "$root" && cmake --preset win32 >/dev/null &&
            cmake --build --preset win32 --target frame_host >&2) ||
            die "building frame_host (CMake preset win32) failed"
    fi
    [ -f "$host" ] || die "no frame host at $host"
fi

# Standalone: a throwaway Wine prefix of our own (never ~/.wine), once the command line
# has been checked.
if [ "$filter" -eq 1 ] && [ -z "${WINEPREFIX:-}" ]; then
    exec "$root/scripts/with-wine.sh" "$root/scripts/clean-video.sh" --host "$host" "${arguments[@]}"
fi
export WINEDEBUG=${WINEDEBUG:--all}

# Absolute paths, and ffmpeg's file: protocol, so that no name reads as an option,
# standard input or another protocol.
input_abs=$(realpath -- "$input")
out_dir_abs=$(realpath -- "$out_dir")
out_name=$(basename -- "$output")

extension=${out_name##*.}
[ "$extension" != "$out_name" ] || extension=""
extension=${extension,,}
audio_codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name \
    -of default=noprint_wrappers=1:nokey=1 "file:$input_abs" || true)
if [ "$lossless" -eq 1 ]; then
    [ "$extension" = mkv ] || die "--lossless writes FFV1 into Matroska: OUT must end in .mkv"
    container=matroska
    video_args=(-c:v ffv1 -level 3 -g 1 -slicecrc 1 -pix_fmt bgr0)
    audio_args=(-c:a copy)
else
    case $extension in
    mkv)
        container=matroska
        video_args=(-c:v libx264 -crf 16 -preset medium -pix_fmt yuv420p)
        audio_args=(-c:a copy)
        ;;
    mp4 | m4v | mov)
        [ "$extension" = mov ] && container=mov || container=mp4
        video_args=(-c:v libx264 -crf 16 -preset medium -pix_fmt yuv420p -movflags +faststart)
        if [ "$audio_codec" = aac ]; then
            audio_args=(-c:a copy)
        else
            audio_args=(-c:a aac -b:a 192k)
        fi
        ;;
    avi)
        container=avi
        video_args=(-c:v huffyuv -pix_fmt rgb24)
        audio_args=(-c:a pcm_s16le)
        ;;
    *) die "cannot tell the output format from \"$out_name\": use .mkv, .mp4, .m4v, .mov or .avi" ;;
    esac
fi

# The first video stream: size, rate, aspect, frame count, start.
declare -A probe=()
while IFS='=' read -r key value; do
    probe[$key]=$value
done < <(ffprobe -v error -select_streams v:0 \
    -show_entries stream=width,height,avg_frame_rate,r_frame_rate,nb_frames,sample_aspect_ratio,start_time \
    -of default=noprint_wrappers=1 "file:$input_abs" || true)
width=${probe[width]:-}
height=${probe[height]:-}
[[ $width =~ ^[0-9]+$ && $height =~ ^[0-9]+$ ]] || die "no video stream in $input"
rate=${probe[avg_frame_rate]:-}
[[ $rate =~ ^[1-9][0-9]*/[1-9][0-9]*$ ]] || rate=${probe[r_frame_rate]:-}
[[ $rate =~ ^[1-9][0-9]*/[1-9][0-9]*$ ]] || die "cannot tell the frame rate of $input"
frames=${probe[nb_frames]:-}
if ! [[ $frames =~ ^[0-9]+$ ]]; then
    # The container does not say; counting packets reads the file but decodes nothing.
    frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of default=noprint_wrappers=1:nokey=1 "file:$input_abs" || true)
    [[ $frames =~ ^[0-9]+$ ]] || frames=0
fi
aspect_args=()
sar=${probe[sample_aspect_ratio]:-}
if [[ $sar =~ ^[1-9][0-9]*:[1-9][0-9]*$ ]] && [ "$sar" != 1:1 ]; then
    aspect_args=(-vf "setsar=${sar/:/\/}")
fi
# Keep the video where it stood against the audio: the raw frames start at 0, the
# original file's streams at their own start less the file's.
offset_args=()
video_start=${probe[start_time]:-}
file_start=$(ffprobe -v error -show_entries format=start_time \
    -of default=noprint_wrappers=1:nokey=1 "file:$input_abs" || true)
if [[ $video_start =~ ^-?[0-9.]+$ && $file_start =~ ^-?[0-9.]+$ ]]; then
    offset=$(awk -v v="$video_start" -v f="$file_start" 'BEGIN { printf "%.6f", v - f }')
    [ "$offset" = 0.000000 ] || offset_args=(-itsoffset "$offset")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/clean-video.XXXXXX")
partial=""
cleanup() {
    rm -rf "$work"
    if [ -n "$partial" ]; then
        rm -f -- "$partial"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wine reaches Linux files through drive Z:, the root of the file system.
settings_file="$work/settings.txt"
filter_args=()
if [ "$filter" -eq 1 ]; then
    # Checks the thresholds and the settings file before any frame moves, and writes the
    # thresholds that will apply (given, or as the module keeps them).
    settings_args=()
    [ -z "$settings" ] || settings_args=(--settings "Z:$(realpath -- "$settings")")
    timeout 120 wine "$host" "${settings_args[@]}" "${thresholds[@]}" \
        --save-settings "Z:$settings_file" </dev/null ||
        die "the frame host refused the settings (see above)"
    summary=$(grep -E '^(red|green|blue)=' "$settings_file" | tr '\n' ' ')
    echo "clean-video: $input -> $output, ${width}x$height, $frames frames, thresholds ${summary% }" >&2
    filter_args=(--size "${width}x$height" --settings "Z:$settings_file")
    if [ "$quiet" -eq 0 ] && [ -t 2 ]; then
        filter_args+=(--progress --expected-frames "$frames")
    fi
else
    echo "clean-video: $input -> $output, ${width}x$height, $frames frames, not filtered" >&2
fi

filter_frames() {
    if [ "$filter" -eq 1 ]; then
        # Standard error through a pipe, so Wine does not put up a console of its own on
        # the terminal; the progress line's carriage returns pass through as they are.
        local status=0
        timeout "$host_time_limit" wine "$host" "${filter_args[@]}" 2> >(cat >&2) || status=$?
        wait "$!" 2>/dev/null || true
        return "$status"
    else
        cat
    fi
}

# Bounded, yet far beyond any real run: two seconds a frame, ten minutes more.
host_time_limit=$((frames > 0 ? 600 + 2 * frames : 86400))
partial=$(mktemp --suffix=.partial "$out_dir_abs/.$out_name.XXXXXX")
set +e
ffmpeg -nostdin -hide_banner -loglevel error -i "file:$input_abs" -map 0:v:0 \
    -fps_mode passthrough -f rawvideo -pix_fmt bgra - |
    filter_frames |
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        "${offset_args[@]}" -f rawvideo -pix_fmt bgra -video_size "${width}x$height" \
        -framerate "$rate" -i - -i "file:$input_abs" \
        -map 0:v:0 -map '1:a?' -map_metadata 1 "${aspect_args[@]}" "${video_args[@]}" \
        "${audio_args[@]}" -f "$container" "file:$partial"
stages=("${PIPESTATUS[@]}")
set -e

failed=()
names=("decoding (ffmpeg)" "filtering (frame_host)" "encoding (ffmpeg)")
for i in 0 1 2; do
    [ "${stages[$i]}" -eq 0 ] || failed+=("${names[$i]} exit ${stages[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
    die "failed: $(IFS=','; echo "${failed[*]}" | sed 's/,/, /g'); $output was not written"
fi

# mktemp made the file private; give it the permissions a new file would get.
chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$partial"
mv -f -- "$partial" "$output"
partial=""
echo "clean-video: wrote $output" >&2
