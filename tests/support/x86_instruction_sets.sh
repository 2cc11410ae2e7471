# Instruction groups of 32-bit x86 by the processor that first had them, as objdump
# spells the mnemonics. Sourced by every check of the module's instructions, so that they
# all hold the same lists.

# Pentium Pro and later: conditional moves, x87 compares that set EFLAGS.
VT_AFTER_PENTIUM='^(cmov|fcmov|fcomi|fucomi)'
# MMX extensions (as SSE and the Athlon brought them), SSE fences and hints, 3DNow!.
VT_AFTER_PENTIUM_MMX='^(pminub|pmaxub|pminsw|pmaxsw|pavg|pshufw|pmulhuw|psadbw|pextrw|pinsrw|pmovmskb|maskmovq|movntq|prefetch|sfence|lfence|mfence|femms|pf|pi2f|pswap)'
VT_SSE_REGISTERS='%xmm|%ymm'
VT_MMX_REGISTERS='%mm[0-7]'

# vt_disassemble OBJDUMP FILE: one line per instruction, "SYMBOL<TAB>MNEMONIC<TAB>TEXT".
vt_disassemble() {
    "$1" -d --no-show-raw-insn "$2" | awk -F'\t' '
        /^[0-9a-f]+ <.*>:$/ { symbol = $0; sub(/^[0-9a-f]+ </, "", symbol); sub(/>:$/, "", symbol); next }
        NF >= 2 && $2 != "" { split($2, words, " "); print symbol "\t" words[1] "\t" $2 }'
}

# vt_beyond_baseline LISTING: the instructions that neither a plain Pentium nor an MMX
# Pentium executes, and any SSE register.
vt_beyond_baseline() {
    printf '%s\n' "$1" | awk -F'\t' -v p="$VT_AFTER_PENTIUM" -v m="$VT_AFTER_PENTIUM_MMX" \
        -v s="$VT_SSE_REGISTERS" '$2 ~ p || $2 ~ m || $3 ~ s'
}

# vt_mmx_use LISTING: the instructions that touch an MMX register or empty the MMX state.
vt_mmx_use() {
    printf '%s\n' "$1" | awk -F'\t' -v r="$VT_MMX_REGISTERS" '$3 ~ r || $2 == "emms"'
}
