# A private desktop session for a test that starts a real program: its own HOME, TMPDIR,
# XDG folders, Xvfb display, D-Bus session bus and GStreamer registry, so nothing of the
# user's (or another test's) is read or changed. Every process started through
# session_track is ended by its process id when the session ends; nothing is left running.
#
#   source tests/support/private_session.sh
#   session_start "$work"            # a folder of the test's own; exports the environment
#   program & session_track $!       # a program to end with the session
#   session_end                      # (also on exit: session_start sets the EXIT trap)
#
# Needs Xvfb and dbus-daemon.

_session_pids=()
_session_xvfb=""
_session_bus=""

# Waits until COMMAND succeeds, up to SECONDS (tenths allowed); fails after.
session_wait_until() {
    local seconds=$1
    shift
    local tries
    tries=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 10 }')
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

session_track() {
    _session_pids+=("$@")
}

# Ends PID: SIGTERM, then after SECONDS (default 5) SIGKILL; waits for it when it is our child.
session_kill() {
    local pid=$1 seconds=${2:-5}
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    session_wait_until "$seconds" eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    session_wait_until 10 eval "! kill -0 $pid 2>/dev/null" || true
    wait "$pid" 2>/dev/null || true
}

session_end() {
    local pid
    for pid in "${_session_pids[@]}"; do
        session_kill "$pid"
    done
    _session_pids=()
    [ -n "$_session_bus" ] && session_kill "$_session_bus" 2
    [ -n "$_session_xvfb" ] && session_kill "$_session_xvfb" 2
    _session_bus="" _session_xvfb=""
}

session_start() {
    local root=$1
    mkdir -p "$root/home" "$root/tmp" "$root/run" "$root/home/.config" "$root/home/.local/share" \
        "$root/home/.cache"
    chmod 700 "$root/run"
    export HOME="$root/home" TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/run"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    export GST_REGISTRY="$root/gstreamer-registry.bin"
    # Mesa's software renderer: no GPU is needed, and none is touched.
    export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb QT_X11_NO_MITSHM=1
    unset SESSION_MANAGER WAYLAND_DISPLAY
    trap session_end EXIT

    : >"$root/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
    _session_xvfb=$!
    session_wait_until 10 test -s "$root/display" || { echo "session: Xvfb gave no display" >&2; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$root/display")"

    : >"$root/bus"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$root/run/bus" \
        --print-address=3 3>"$root/bus" >/dev/null 2>&1 &
    _session_bus=$!
    session_wait_until 10 test -s "$root/bus" || { echo "session: no session bus" >&2; return 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/bus")
    export DBUS_SESSION_BUS_ADDRESS
}
