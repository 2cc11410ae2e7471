#!/usr/bin/env bash
# The MMX pass's object holds only what a Pentium MMX executes (no CMOV, SSE or MMX
# extensions), no x87 instruction and exactly one EMMS; no other engine object touches an
# MMX register, so nothing of MMX runs before the pass has checked the frame's height.
#   check_mmx_objects.sh OBJDUMP OBJECT...   (the MMX object is told by its name)
set -euo pipefail
objdump=$1
shift
beyond='^(cmov|fcmov|fcomi|fucomi|pminub|pmaxub|pminsw|pmaxsw|pavg|pshufw|pmulhuw|psadbw|pextrw|pinsrw|pmovmskb|maskmovq|movntq|prefetch|sfence|lfence|mfence|femms|pf|pi2f|pswap)'
status=0
mnemonics() { "$objdump" -d --no-show-raw-insn "$1" | awk -F'\t' 'NF >= 2 { split($2, w, " "); print w[1] "\t" $2 }'; }
fail() { echo "$1" >&2; status=1; }
for object in "$@"; do
    listing=$(mnemonics "$object")
    case "$object" in
    *filter_rows_mmx.cpp.o*)
        hits=$(echo "$listing" | grep -E "$beyond" || true)
        [ -z "$hits" ] || fail "$object: beyond a Pentium MMX: $(echo "$hits" | head -5)"
        hits=$(echo "$listing" | grep -E '%xmm|%ymm' || true)
        [ -z "$hits" ] || fail "$object: SSE registers: $(echo "$hits" | head -5)"
        hits=$(echo "$listing" | grep -E '^f' || true)
        [ -z "$hits" ] || fail "$object: x87 instructions: $(echo "$hits" | head -5)"
        emms=$(echo "$listing" | grep -cE '^emms' || true)
        [ "$emms" -eq 1 ] || fail "$object: $emms EMMS instructions, expected 1"
        mmx=$(echo "$listing" | grep -cE '%mm[0-7]' || true)
        [ "$mmx" -gt 0 ] || fail "$object: no MMX instructions at all"
        ;;
    *)
        hits=$(echo "$listing" | grep -E '%mm[0-7]|^emms' || true)
        [ -z "$hits" ] || fail "$object: MMX outside the MMX pass: $(echo "$hits" | head -5)"
        ;;
    esac
done
[ "$status" -eq 0 ] && echo "checked $# engine objects"
exit "$status"
