#!/usr/bin/env bash
# Submits `torvane batch` as a Slurm job array: writes the job script into OUTDIR, submits it
# with sbatch, and prints the job id and how to watch it. Every path and option goes into
# the script quoted word by word, so nothing the user gives is split or expanded there.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: slurm-batch.sh LIST OUTDIR [--tasks N] [--cpus-per-task C] [torvane's options]

Writes OUTDIR/slurm/torvane-batch-TIME.sh, which runs
  torvane batch LIST OUTDIR [torvane's options]
in every task of a job array of N tasks, submits it with sbatch, and prints the job id.
Each task takes its share of LIST by the array's variables and cleans its files with
C threads; a task run again, or the array submitted again, skips what is already made.
LIST and OUTDIR must lie on a file system every node sees; relative lines of LIST are
taken from LIST's own folder, wherever a task starts. Each task's log goes to
OUTDIR/slurm/JOB_TASK.log; `torvane batch --report OUTDIR` tells the state of the batch.

Options:
  --tasks N           the array's tasks (default 8)
  --cpus-per-task C   cores of each task, its torvane threads (default 4)
  -h, --help          show this text
Every other option is torvane's and goes to each task's torvane batch as it is.

Environment: TORVANE, the torvane program (default: the one on PATH); SBATCH, the
submitting program (default sbatch), which is given the script's path last.
EOF
}

die() {
    echo "slurm-batch: $*" >&2
    exit 1
}

whole_number() { [[ $1 =~ ^[1-9][0-9]{0,5}$ ]]; }

tasks=8
cpus=4
case ${1:-} in -h | --help) usage; exit 0 ;; esac
[ $# -ge 2 ] && [[ $1 != -* && $2 != -* ]] || die "give LIST and OUTDIR first (try --help)"
positional=("$1" "$2")
shift 2
passed=()
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --tasks | --cpus-per-task)
        [ $# -ge 2 ] || die "$1 needs a value"
        whole_number "$2" || die "$1: \"$2\" is not a whole number from 1"
        if [ "$1" = --tasks ]; then tasks=$2; else cpus=$2; fi
        shift 2
        ;;
    --tasks=* | --cpus-per-task=*)
        value=${1#*=}
        whole_number "$value" || die "${1%%=*}: \"$value\" is not a whole number from 1"
        if [[ $1 == --tasks=* ]]; then tasks=$value; else cpus=$value; fi
        shift
        ;;
    *) passed+=("$1"); shift ;; # torvane's own, passed on as given
    esac
done
[ "${#positional[@]}" -eq 2 ] || die "give LIST and OUTDIR (try --help)"

torvane=${TORVANE:-$(command -v torvane || true)}
[ -n "$torvane" ] || die "no torvane on PATH (set TORVANE)"
torvane=$(realpath -- "$torvane")
list=$(realpath -- "${positional[0]}") || die "no list ${positional[0]}"
[ -e "$list" ] || die "no list ${positional[0]}"
mkdir -p -- "${positional[1]}/slurm"
outdir=$(realpath -- "${positional[1]}")

script="$outdir/slurm/torvane-batch-$(date +%Y%m%d-%H%M%S)-$$.sh"
{
    echo '#!/usr/bin/env bash'
    echo '# Written by slurm-batch.sh: one task of a torvane batch job array.'
    printf 'exec %q batch %q %q' "$torvane" "$list" "$outdir"
    [ "${#passed[@]}" -eq 0 ] || printf ' %q' "${passed[@]}"
    echo
} >"$script"
chmod +x "$script"

job=$("${SBATCH:-sbatch}" --parsable --job-name=torvane-batch --array="0-$((tasks - 1))" \
    --cpus-per-task="$cpus" --output="$outdir/slurm/%A_%a.log" "$script") ||
    die "sbatch refused the job (script: $script)"
job=${job%%;*}
echo "submitted job $job: $tasks tasks of torvane batch ($script)"
echo "watch it:   squeue -j $job"
printf 'its state:  %q batch --report %q\n' "$torvane" "$outdir"
printf 'resubmit:   the same slurm-batch.sh command: what is made is skipped\n'
