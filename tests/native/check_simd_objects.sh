#!/usr/bin/env bash
# Only the init ladder may call into the SIMD kernels' objects, and no other code of the
# engine may hold their instructions: each SIMD object defines no global or shared (weak)
# symbol but its Init function, else the linker could hand its AVX2 build of some inline
# function to code that runs on any processor; and no other object uses AVX (VEX-encoded
# instructions, YMM registers).
#   check_simd_objects.sh NM OBJDUMP OBJECT...   (the SIMD objects are told by their names)
set -euo pipefail
nm=$1
objdump=$2
shift 2
status=0
fail() { echo "$1" >&2; status=1; }
for object in "$@"; do
    case "$object" in
    *rows_sse2.cpp.o | *rows_avx2.cpp.o)
        shared=$("$nm" -C --defined-only "$object" | awk '$2 ~ /^[A-Zuvw]$/ && $2 !~ /^[RBD]$/' |
            grep -vE ' torvane::kernels::Init(Sse2|Avx2)Kernels\(' || true)
        [ -z "$shared" ] || fail "$object: shares more than its Init function: $(echo "$shared" | head -5)"
        ;;
    *)
        hits=$("$objdump" -d --no-show-raw-insn "$object" |
            awk -F'\t' 'NF >= 2 { split($2, w, " "); print w[1] "\t" $2 }' |
            grep -E '^v|%ymm' || true)
        [ -z "$hits" ] || fail "$object: AVX outside the AVX2 kernels: $(echo "$hits" | head -5)"
        ;;
    esac
done
exit $status
