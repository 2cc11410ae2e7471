#!/usr/bin/env bash
# The MMX pass's object holds only what a Pentium MMX executes (no CMOV, SSE or MMX
# extensions), no x87 instruction and exactly one EMMS; no other engine object touches an
# MMX register, so nothing of MMX runs before the pass has checked the frame's height.
#   check_mmx_objects.sh OBJDUMP OBJECT...   (the MMX object is told by its name)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/x86_instruction_sets.sh"
objdump=$1
shift
status=0
fail() { echo "$1" >&2; status=1; }
for object in "$@"; do
    listing=$(vt_disassemble "$objdump" "$object")
    mmx=$(vt_mmx_use "$listing")
    case "$object" in
    *filter_rows_mmx.cpp.o*)
        hits=$(vt_beyond_baseline "$listing")
        [ -z "$hits" ] || fail "$object: beyond a Pentium MMX: $(echo "$hits" | head -5)"
        hits=$(printf '%s\n' "$listing" | awk -F'\t' '$2 ~ /^f/')
        [ -z "$hits" ] || fail "$object: x87 instructions: $(echo "$hits" | head -5)"
        emms=$(printf '%s\n' "$listing" | awk -F'\t' '$2 == "emms"' | wc -l)
        [ "$emms" -eq 1 ] || fail "$object: $emms EMMS instructions, expected 1"
        [ -n "$mmx" ] || fail "$object: no MMX instructions at all"
        ;;
    *)
        [ -z "$mmx" ] || fail "$object: MMX outside the MMX pass: $(echo "$mmx" | head -5)"
        ;;
    esac
done
[ "$status" -eq 0 ] && echo "checked $# engine objects"
exit "$status"
