#!/usr/bin/env bash
# torvane batch as an 8-task array, on a real Slurm (slurm) or as 8 processes started here
# with --shard by hand (by-hand), with the same checks. For slurm: a single-node cluster
# started here, as root, everything under a temporary folder (munged with its own key and
# socket; slurmctld and slurmd with a generated slurm.conf, their own ports, state and
# spool), so it works whether the system's own services run or not; the array goes in by
# scripts/slurm-batch.sh. A batch of small clips of several formats, one bad file and one
# long clip; the task with the long clip is stopped inside it (scancel, or SIGTERM by hand);
# the array is run again. Then every good output must decode to what torvane alone makes,
# none was made twice, the bad file is failed with its reason and nothing partial is left.
# Every daemon is stopped by its pid file at the end.
#
#   TORVANE=... FRAME_CHECK=... SLURM_BATCH=scripts/slurm-batch.sh batch_array_test.sh MODE
#
# Exit status 0 when all passed, 1 when a check failed, 77 when slurm cannot run here (not
# root, or no Slurm or munge installed).
set -uo pipefail
: "${TORVANE:?}" "${FRAME_CHECK:?}" "${SLURM_BATCH:?}"
mode=${1:?usage: batch_array_test.sh slurm|by-hand}

if [ "$mode" = slurm ]; then
    if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld slurmd munged sbatch squeue scancel >/dev/null; then
        echo "skipped: needs root, slurm-wlm and munge" >&2
        exit 77
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-slurm.XXXXXX")
chmod 755 "$work"
cluster="$work/cluster"
daemon_pid_files=("$cluster/slurmd.pid" "$cluster/slurmctld.pid" "$cluster/munge/pid")

# Stops the daemons by their pid files, the slurm ones before munge, each wait bounded.
stop_cluster() {
    local pid_file pid
    for pid_file in "${daemon_pid_files[@]}"; do
        [ -s "$pid_file" ] || continue
        pid=$(cat "$pid_file")
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            # A zombie is gone but for its parent's wait.
            [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ] && kill -KILL "$pid"
    done
}
cleanup() {
    stop_cluster
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# until_true SECONDS COMMAND...: polls COMMAND every 0.2 s; false when time runs out.
until_true() {
    local tries=$(($1 * 5))
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}

start_cluster() {
    mkdir -p "$cluster/state" "$cluster/spool" "$cluster/munge"
    chmod 700 "$cluster/munge"
    mungekey -c -k "$cluster/munge/key" -b 1024 || return 1
    munged -f --key-file="$cluster/munge/key" --socket="$cluster/munge/socket" \
        --pid-file="$cluster/munge/pid" --log-file="$cluster/munge/log" \
        --seed-file="$cluster/munge/seed" || return 1
    local node port
    node=$(hostname -s)
    port=$((20000 + RANDOM % 20000))
    cat >"$cluster/slurm.conf" <<EOF
ClusterName=torvanetest
SlurmctldHost=$node
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$cluster/munge/socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
KillWait=5
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$node CPUs=$(nproc) RealMemory=512 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
    export SLURM_CONF="$cluster/slurm.conf"
    slurmctld -c -f "$SLURM_CONF" && slurmd -f "$SLURM_CONF" || return 1
    until_true 20 bash -c '[ "$(sinfo -h -o %t 2>/dev/null)" = idle ]'
}

if [ "$mode" = slurm ] && ! start_cluster; then
    echo "the test's Slurm did not start:" >&2
    tail -n 20 "$cluster"/*.log "$cluster/munge/log" >&2 2>/dev/null
    exit 1
fi

# 24 inputs: small clips of four formats, a long clip second (task 1 takes it first, and the
# files at 9 and 17 after it), and a file that is no video.
mkdir -p "$work/in dir/sub"
clip() { ffmpeg -v error -nostdin -y "$@" || fail "ffmpeg could not make ${*: -1}"; }
small() { printf 'testsrc2=s=64x48:r=25:d=0.4,drawbox=x=6:y=%d:w=40:h=1:color=white:t=fill,format=%s' "$1" "$2"; }
list="$work/in dir/list.txt"
: >"$list"
for i in $(seq 0 23); do
    case $i in
    1) name="in dir/long.mkv"; clip -f lavfi -i "testsrc2=s=1280x720:r=25:d=8" -pix_fmt yuv422p10le -c:v ffv1 -threads 4 "$work/$name" ;;
    13) name="in dir/bad clip.mkv"; echo "no video here" >"$work/$name" ;;
    *)
        case $((i % 4)) in
        0) name="in dir/clip $i.mkv"; clip -f lavfi -i "$(small $((i + 5)) yuv420p)" -c:v ffv1 "$work/$name" ;;
        1) name="in dir/sub/clip $i.mp4"; clip -f lavfi -i "$(small $((i + 5)) yuv420p)" -c:v libx264 -crf 12 "$work/$name" ;;
        2) name="in dir/clip $i.mov"; clip -f lavfi -i "$(small $((i + 5)) yuv422p10le)" -c:v ffv1 "$work/$name" ;;
        3) name="in dir/sub/clip $i.avi"; clip -f lavfi -i "$(small $((i + 5)) gbrp)" -c:v ffv1 "$work/$name" ;;
        esac
        ;;
    esac
    echo "$work/$name" >>"$list"
done
out="$work/out dir"

# submit: the array by slurm-batch.sh, or by hand as 8 processes of this shell; sets job
# to the job id (by hand: "by-hand"). job_gone JOB: all its tasks have ended. cancel_task JOB I: stops task I.
submit() {
    if [ "$mode" = by-hand ]; then
        local task
        for task in $(seq 0 7); do
            "$TORVANE" batch "$list" "$out" --quiet --shard "$task/8" </dev/null >/dev/null 2>&1 &
            echo $! >"$work/task-$task.pid"
        done
        job=by-hand
        return
    fi
    TORVANE="$TORVANE" bash "$SLURM_BATCH" "$list" "$out" --tasks 8 --cpus-per-task 1 --quiet >"$work/submitted" ||
        { fail "slurm-batch.sh failed: $(cat "$work/submitted")"; return 1; }
    job=$(sed -n 's/^submitted job \([0-9]*\):.*/\1/p' "$work/submitted")
}
job_gone() {
    if [ "$1" = by-hand ]; then
        local pid_file
        for pid_file in "$work"/task-*.pid; do
            kill -0 "$(cat "$pid_file")" 2>/dev/null && return 1
        done
        return 0
    fi
    [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]
}
cancel_task() {
    if [ "$1" = by-hand ]; then kill -TERM "$(cat "$work/task-$2.pid")"; else scancel "${1}_$2"; fi
}
long_at_work() { [ -n "$(find "$out" -name '.long.mkv.torvane-*' -print -quit 2>/dev/null)" ]; }
manifest_lines() { cat "$out"/manifest-*.jsonl 2>/dev/null | jq -r --arg s "$1" 'select(.status == $s) | .input'; }

submit
[ -n "$job" ] || { fail "no job id"; exit 1; }
until_true 60 long_at_work || fail "task 1 never started the long clip"
sleep 0.5
cancel_task "$job" 1
until_true 60 job_gone "$job" || fail "job $job did not end within 60 s"
stopped=$(jq -r 'select(.status == "stopped") | .input' "$out/manifest-1-of-8.jsonl" 2>/dev/null)
[ "$stopped" = "$work/in dir/long.mkv" ] || fail "the cancel did not land inside the long clip: $(cat "$out/manifest-1-of-8.jsonl")"
[ -z "$(manifest_lines done | grep -F "clip 9.")" ] || fail "the cancelled task went on after the long clip"
declare -A made_at
for output in "$out"/*.mkv "$out"/sub/*.mkv; do
    made_at[$output]=$(stat -c %y "$output")
done

submit
until_true 60 job_gone "$job" || fail "the second job $job did not end within 60 s"

# Checks: each good input made once, as torvane alone makes it; the first job's outputs
# untouched by the second; the bad file failed with its reason; nothing partial.
while IFS= read -r input; do
    relative=${input#"$work/in dir/"}
    output="$out/${relative%.*}.mkv"
    if [[ $input == *bad* ]]; then
        reason=$(jq -r --arg i "$input" 'select(.input == $i and .status == "failed") | .error' "$out"/manifest-*.jsonl | sort -u)
        [ "$reason" = "cannot read $input: Invalid data found when processing input" ] || fail "bad file: \"$reason\""
        continue
    fi
    [ "$(manifest_lines done | grep -cxF "$input")" = 1 ] || fail "$relative made $(manifest_lines done | grep -cxF "$input") times"
    if [ -n "${made_at[$output]:-}" ] && [ "$(stat -c %y "$output")" != "${made_at[$output]}" ]; then
        fail "$relative made again by the second job"
    fi
    timeout 120 "$TORVANE" --quiet "$input" "$work/single.mkv" </dev/null || { fail "torvane alone failed on $relative"; continue; }
    "$FRAME_CHECK" same "$work/single.mkv" "$output" >/dev/null || fail "$relative: not torvane's output"
done <"$list"
leftover=$(find "$out" -name '*.torvane-*' -print -quit)
[ -z "$leftover" ] || fail "left behind: $leftover"
report=$("$TORVANE" batch --report "$out")
grep -q '^24 files: 22 done, 0 skipped, 1 failed, 1 stopped, 0 unfinished$' <<<"$report" &&
    fail "the long clip is still told as stopped: $report"
grep -q '^24 files: 23 done, 0 skipped, 1 failed, 0 stopped, 0 unfinished$' <<<"$report" ||
    fail "report: $report"

# By hand the tasks were this shell's children: their waits are bounded by job_gone above.
wait
stop_cluster
for pid_file in "${daemon_pid_files[@]}"; do
    pid=$(cat "$pid_file" 2>/dev/null) || continue
    if kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; then
        fail "daemon $pid ($pid_file) still runs"
    fi
done
[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "batch array ($mode): passed"
