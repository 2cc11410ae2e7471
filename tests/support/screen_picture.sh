# shellcheck shell=bash
# Pictures of a private session's Xvfb display (tests/support/private_session.sh), for the
# scripts that show a program's window in docs/.
#
#   screen_grab_settled WxH+X+Y OUT.png WORK   # once two grabs in a row agree, within 10 s
#   picture_is_not_blank PICTURE               # neither black nor blank
#
# WORK is a folder of the caller's own for the grabs in between.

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
