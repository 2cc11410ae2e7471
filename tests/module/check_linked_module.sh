#!/usr/bin/env bash
# The linked module, runtime routines included, holds no instruction that a plain Pentium
# lacks, and MMX only inside the functions of the MMX pass's own object, so it loads and
# runs on a Pentium with or without MMX.
#   check_linked_module.sh OBJDUMP NM MODULE ENGINE_OBJECT...  (the MMX pass's object is
#   told among the engine's by its name)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/x86_instruction_sets.sh"
objdump=$1 nm=$2 module=$3
shift 3
mmx_object=""
for object in "$@"; do
    case "$object" in *filter_rows_mmx.cpp.o*) mmx_object=$object ;; esac
done
[ -n "$mmx_object" ] || { echo "no MMX pass object among: $*" >&2; exit 1; }
status=0
fail() { echo "$1" >&2; status=1; }

listing=$(vt_disassemble "$objdump" "$module")
[ -n "$listing" ] || { echo "$module: nothing disassembled" >&2; exit 1; }
hits=$(vt_beyond_baseline "$listing")
[ -z "$hits" ] || fail "$module: beyond a Pentium: $(echo "$hits" | head -10)"

mmx_symbols=$("$nm" --defined-only "$mmx_object" | awk '$2 ~ /^[tT]$/ { print $3 }')
[ -n "$mmx_symbols" ] || fail "$mmx_object: no functions"
outside=$(vt_mmx_use "$listing" | awk -F'\t' -v list="$mmx_symbols" '
    BEGIN { n = split(list, names, "\n"); for (i = 1; i <= n; i++) allowed[names[i]] = 1 }
    !($1 in allowed)')
[ -z "$outside" ] || fail "$module: MMX outside the MMX pass: $(echo "$outside" | head -10)"
inside=$(vt_mmx_use "$listing" | wc -l)
[ "$inside" -gt 0 ] || fail "$module: no MMX pass linked in"

[ "$status" -eq 0 ] && echo "checked $module: $(echo "$listing" | wc -l) instructions, MMX only in the MMX pass"
exit "$status"
