#!/usr/bin/env bash
# Our object files may hold no instruction that a plain Pentium lacks (CMOV, FCMOV,
# FCOMI, SSE), and the MMX pass none that an MMX Pentium lacks (the MMX extensions).
#   check_instructions.sh OBJDUMP OBJECT...
set -euo pipefail
objdump=$1
shift
forbidden='\b(cmov[a-z]*|fcmov[a-z]*|f(u)?comip?|pminub|pmaxub|pminsw|pmaxsw|pavgb|pavgw|pshufw|pmulhuw|psadbw|pextrw|pinsrw|pmovmskb|maskmovq|movntq|prefetch[a-z0-9]*|sfence|lfence|mfence)\b|%xmm|%ymm'
status=0
for object in "$@"; do
    hits=$("$objdump" -d --no-show-raw-insn "$object" | grep -E -i "$forbidden" || true)
    if [ -n "$hits" ]; then
        echo "$object holds instructions beyond its processor:" >&2
        echo "$hits" | head -n 20 >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "checked $# object files: none beyond the baseline"
exit "$status"
