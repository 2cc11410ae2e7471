#!/usr/bin/env bash
# scripts/slurm-batch.sh without a cluster: a stand-in sbatch records what it is given and
# answers with a job id; the job script written must then run torvane batch with exactly
# the words given, whatever characters the paths and options hold, and the array and
# cores asked for must reach sbatch.
#   slurm_batch_script_test.sh SCRIPTS_FOLDER
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL [$row] $*" >&2
    failures=$((failures + 1))
}

# The stand-in torvane prints its words one a line; the stand-in sbatch keeps its own.
printf '#!/bin/sh\nfor word in "$@"; do printf "%%s\\n" "$word"; done\n' >"$work/torvane"
printf '#!/bin/sh\nfor word in "$@"; do printf "%%s\\n" "$word"; done >"%s/sbatch-args"\necho "4711;cluster"\n' \
    "$work" >"$work/sbatch"
chmod +x "$work/torvane" "$work/sbatch"

# name | folder of LIST and OUTDIR | options after them (one word a field, split on ;)
while IFS='|' read -r -u 3 name folder words; do
    row=$(echo $name)
    folder=$(echo "$folder" | sed 's/^ *//; s/ *$//')
    words=$(echo "$words" | sed 's/^ *//; s/ *$//')
    mkdir -p "$work/$folder"
    : >"$work/$folder/list.txt"
    IFS=';' read -ra options <<<"$words"
    if ! shown=$(TORVANE="$work/torvane" SBATCH="$work/sbatch" bash "$scripts/slurm-batch.sh" \
        "$work/$folder/list.txt" "$work/$folder/out" --tasks 3 --cpus-per-task 2 "${options[@]}"); then
        fail "slurm-batch.sh failed"
        continue
    fi
    script=$(tail -n 1 "$work/sbatch-args")
    expected=$(printf '%s\n' batch "$work/$folder/list.txt" "$work/$folder/out" "${options[@]}")
    if ! grep -qx -- '--array=0-2' "$work/sbatch-args" || ! grep -qx -- '--cpus-per-task=2' "$work/sbatch-args"; then
        fail "sbatch was given: $(cat "$work/sbatch-args")"
    elif [ "$(bash "$script")" != "$expected" ]; then
        fail "the job script ran: $(bash "$script")"
    elif ! grep -q '^submitted job 4711: 3 tasks' <<<"$shown" || ! grep -q 'squeue -j 4711' <<<"$shown"; then
        fail "printed: $shown"
    else
        echo "ok   [$row]"
    fi
done 3<<'EOF'
plain        | plain                 | --quiet
spaces       | with space/and  two   | --mode;open;--stats
quotes       | it's "quoted"         | --codec;x y
dollars      | $HOME $(echo no) `id` | --format;mkv;--luma;$PATH
EOF
[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "slurm_batch_script_test: passed"
