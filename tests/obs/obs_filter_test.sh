#!/usr/bin/env bash
# Runs the OBS filter's libobs test program in a private session: its own HOME, TMPDIR and
# Xvfb display (Mesa's software renderer for libobs-opengl), ended by process id, bounded.
#
#   obs_filter_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?usage: obs_filter_test.sh PROGRAM}
# shellcheck source=../support/private_session.sh
source "$here/../support/private_session.sh"

work=$(mktemp -d)
session_start "$work"
trap 'session_end; rm -rf -- "$work"' EXIT
status=0
timeout -k 5 120 "$program" & session_track $!
wait $! || status=$?
exit $status
