# shellcheck shell=bash
# Pictures of a private session's Xvfb display (tests/support/private_session.sh), for the
# scripts that show a program's window in docs/.
#
#   picture_session_start ROOT WORK            # the plain native build of the checkout ROOT
#                                              # installed into WORK/tree (prefix /usr), a
#                                              # private session, a streaky clip WORK/clip.mkv
#   screen_grab_settled WxH+X+Y OUT.png WORK   # once two grabs in a row agree, within 10 s
#   picture_is_not_blank PICTURE               # neither black nor blank
#   picture_save PICTURE OUT.png               # PICTURE as OUT.png, unless black or blank
#
# WORK is a folder of the caller's own (from mktemp -d), removed when the script exits.

_picture_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=private_session.sh
source "$_picture_support/private_session.sh"
# shellcheck source=streaky_clip.sh
source "$_picture_support/streaky_clip.sh"

picture_session_start() {
    local root=$1 work=$2
    (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native >/dev/null) ||
        return 1
    session_start "$work/session" || return 1
    # shellcheck disable=SC2064 # the folder is known now
    trap "session_end; rm -rf -- $(printf %q "$work")" EXIT
    DESTDIR="$work/tree" cmake --install "$root/build/native" --prefix /usr >/dev/null || return 1
    streaky_clip "$work/clip.mkv" 320x240 12 "$root/build/native/devtools/streaks/inject_streaks"
}

screen_grab_settled() {
    local region=$1 output=$2 work=$3 size x y
    size=${region%%+*}
    IFS=+ read -r _ x y <<<"$region"
    rm -f -- "$work/grab-last.png"
    for _ in $(seq 20); do
        sleep 0.5
        ffmpeg -nostdin -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 \
            -video_size "$size" -grab_x "$x" -grab_y "$y" -i "$DISPLAY" -frames:v 1 \
            "$work/grab-now.png" || return 1
        if [ -f "$work/grab-last.png" ] && cmp -s "$work/grab-now.png" "$work/grab-last.png"; then
            mv -f "$work/grab-now.png" "$output"
            return 0
        fi
        mv -f "$work/grab-now.png" "$work/grab-last.png"
    done
    echo "screen_grab_settled: the screen did not settle within 10 s" >&2
    return 1
}

# The brightest and darkest samples lie far apart, and the mean is not dark.
picture_is_not_blank() {
    local low high mean
    read -r low high mean < <(ffmpeg -nostdin -hide_banner -loglevel error -i "$1" \
        -vf signalstats,metadata=print:file=- -f null - |
        awk -F= '/YMIN/ { l = $2 } /YMAX/ { h = $2 } /YAVG/ { m = $2 } END { print l, h, m }')
    awk -v l="$low" -v h="$high" -v m="$mean" 'BEGIN { exit !(h - l > 100 && m > 20) }' && return 0
    echo "picture_is_not_blank: $1 is black or blank (luma $low to $high, mean $mean)" >&2
    return 1
}

picture_save() {
    picture_is_not_blank "$1" || return 1
    mkdir -p "$(dirname "$2")" && cp "$1" "$2"
}
