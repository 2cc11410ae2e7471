#!/usr/bin/awk -Wexec
# The quality benchmark's third-round tables and targets, in Markdown, from the results of
# scripts/quality.sh --third-round: one line per content, seed, damage kind and filter,
# tab-separated:
#   content seed kind id psnr ssim damaged repaired% r1-7 r8-15 r16-31 r32-63 r64+ moved8%
#   undamaged-moved8% partly-changed% changed% moved8-pixels-per-million
# Variables: progressive and interlaced (the contents of each, space-separated, in table
# order), table (the filter table, id|label|how lines), kinds (the progressive clips' damage
# kinds), tapekinds (the interlaced clips'), moving (the cut, the fade and the camera clip they
# come from), still (the still contents). Figures of several seeds are averaged per content
# first; means over contents are plain means of the per-content figures. Also prints
# "crop<TAB>content<TAB>kind" lines: per kind the content where the default is furthest
# behind the best peer (clean: where its PSNR is lowest), for the script's pictures.
#
# Run as a program, it answers -h and --help with its usage.

function usage() {
    print "usage: quality_round3_tables.awk [-h | --help]"
    print "       awk -F'\\t' -v progressive=P -v interlaced=I -v table=T -v kinds=K \\"
    print "           -v tapekinds=K -v moving=M -v still=S -f quality_round3_tables.awk RESULTS.tsv"
    print ""
    print "The quality benchmark's third-round tables and targets, in Markdown, from the"
    print "results of quality.sh --third-round, as that script runs it."
    print ""
    print "  -h, --help   show this text"
}

function add(key, value) { sum[key] += value; n[key]++ }
function avg(key) { return n[key] ? sum[key] / n[key] : "" }
function fmt(value, digits) { return value == "" ? "-" : sprintf("%." digits "f", value) }
function dashes(count,    line, i) { line = ""; for (i = 0; i < count; i++) line = line "|---"; return line "|" }
function get(c, kind, f, field) { return avg(c SUBSEP kind SUBSEP f SUBSEP field) }
# a[1..na] then b[1..nb] into out; returns their number.
function joined(a, na, b, nb, out,    i) {
    for (i = 1; i <= na; i++) out[i] = a[i]
    for (i = 1; i <= nb; i++) out[na + i] = b[i]
    return na + nb
}
# The default: by field on interlaced clips (torvane's --fields auto there), else on whole frames.
function default_of(c) { return c in interlacedSet ? "repairti" : "repairt" }
function is_peer(f) { return f == "vmedian" || f == "rg4" || f == "tmedian" || f == "mcmedian" }
# The contents a kind is measured on, into list; returns their number.
function contents_of(kind, list,    i) {
    if (kind ~ /^tape-/) { for (i = 1; i <= ni; i++) list[i] = ilist[i]; return ni }
    for (i = 1; i <= np; i++) list[i] = plist[i]
    return np
}
function mean_of(kind, f, field, cs, count,    i, v, total, k) {
    total = 0; k = 0
    for (i = 1; i <= count; i++) if ((v = get(cs[i], kind, f, field)) != "") { total += v; k++ }
    return k ? total / k : ""
}
# The mean of the default over contents (each content's own default).
function default_mean(kind, field, cs, count,    i, v, total, k) {
    total = 0; k = 0
    for (i = 1; i <= count; i++) if ((v = get(cs[i], kind, default_of(cs[i]), field)) != "") { total += v; k++ }
    return k ? total / k : ""
}
# The best peer's PSNR on content c: sets peer.
function best_peer(c, kind,    i, v, best) {
    best = ""
    for (i = 1; i <= nfilters; i++) {
        if (!is_peer(id[i])) continue
        v = get(c, kind, id[i], "psnr")
        if (v != "" && (best == "" || v > best)) { best = v; peer = id[i] }
    }
    return best
}
function best_peer_mean(kind, cs, count,    i, v, best) {
    best = ""
    for (i = 1; i <= nfilters; i++) {
        if (!is_peer(id[i])) continue
        v = mean_of(kind, id[i], "psnr", cs, count)
        if (v != "" && (best == "" || v > best)) { best = v; peer = id[i] }
    }
    return best
}

# One kind's table: a row per filter, mean PSNR, repaired and beside moved, then PSNR per
# content (and on interlaced clips, repaired per content).
function kind_table(kind, title, what,    cs, count, i, f, line, c) {
    count = contents_of(kind, cs)
    print "#### " title
    print ""
    if (what != "") { print what; print "" }
    line = "| filter | PSNR dB | repaired % | beside moved %"
    for (c = 1; c <= count; c++) line = line " | " cs[c]
    if (kind ~ /^tape-/) for (c = 1; c <= count; c++) line = line " | " cs[c] " repaired %"
    print line " |"
    print dashes(4 + count * (kind ~ /^tape-/ ? 2 : 1))
    for (i = 1; i <= nfilters; i++) {
        f = id[i]
        if (mean_of(kind, f, "psnr", cs, count) == "") continue
        line = "| " label[f] " | " fmt(mean_of(kind, f, "psnr", cs, count), 2) " | " fmt(mean_of(kind, f, "rep", cs, count), 1) " | " fmt(mean_of(kind, f, "umoved", cs, count), 4)
        for (c = 1; c <= count; c++) line = line " | " fmt(get(cs[c], kind, f, "psnr"), 2)
        if (kind ~ /^tape-/) for (c = 1; c <= count; c++) line = line " | " fmt(get(cs[c], kind, f, "rep"), 1)
        print line " |"
    }
    print ""
}

# A row per kind: the default's mean PSNR over the kind's contents and its repaired share, the
# whole-frame default (interlaced: --fields off) and the spatial rule, then each peer's mean.
function summary_table(    k, kind, cs, count, line, i, f, all, nall) {
    nall = joined(kind_list, nkinds, tape, ntape, all)
    print "#### Means over contents"
    print ""
    print "PSNR dB per kind, the mean over the kind's contents (progressive or interlaced), seeds averaged first; the default's repaired share beside it."
    print ""
    line = "| kind | default | default repaired % | whole frame (interlaced: --fields off) | spatial only"
    for (i = 1; i <= nfilters; i++) if (is_peer(id[i])) line = line " | " label[id[i]]
    print line " |"
    count = 4
    for (i = 1; i <= nfilters; i++) if (is_peer(id[i])) count++
    print dashes(count + 1)
    for (k = 1; k <= nall; k++) {
        kind = all[k]
        count = contents_of(kind, cs)
        line = "| " kind " | " fmt(default_mean(kind, "psnr", cs, count), 2) " | " fmt(default_mean(kind, "rep", cs, count), 1) " | " fmt(mean_of(kind, "repairt", "psnr", cs, count), 2) " | " fmt(mean_of(kind, "repair", "psnr", cs, count), 2)
        for (i = 1; i <= nfilters; i++) if (is_peer(id[i])) line = line " | " fmt(mean_of(kind, id[i], "psnr", cs, count), 2)
        print line " |"
    }
    print ""
}

function clean_table(    i, f, line, c, all, count, v, low) {
    count = joined(plist, np, ilist, ni, all)
    print "#### Clean clips"
    print ""
    print "The filter's output against the clean clip it was given (no damage, no grain): PSNR (mean and weakest content), the share of pixels changed in any channel, changed in one or two channels only, and pixels moved by 8 levels or more in some channel (per million); then PSNR per content."
    print ""
    line = "| filter | PSNR dB | weakest dB | changed % | partly changed % | moved 8+ per million"
    for (c = 1; c <= count; c++) line = line " | " all[c]
    print line " |"
    print dashes(6 + count)
    for (i = 1; i <= nfilters; i++) {
        f = id[i]
        if (mean_of("clean", f, "psnr", all, count) == "") continue
        low = ""
        for (c = 1; c <= count; c++) if ((v = get(all[c], "clean", f, "psnr")) != "" && (low == "" || v < low)) low = v
        line = "| " label[f] " | " fmt(mean_of("clean", f, "psnr", all, count), 2) " | " fmt(low, 2) " | " fmt(mean_of("clean", f, "changed", all, count), 4) " | " fmt(mean_of("clean", f, "partly", all, count), 4) " | " fmt(mean_of("clean", f, "mpx", all, count), 1)
        for (c = 1; c <= count; c++) line = line " | " fmt(get(all[c], "clean", f, "psnr"), 2)
        print line " |"
    }
    print ""
}

function target_row(target, measured, ok, missed) {
    rows = rows sprintf("| %s | %s | %s |\n", target, measured, ok ? "met" : "**missed**, " missed)
}

# Every content of a kind: the default no more than 0.5 dB behind the best peer; the mean over
# contents at least 1 dB ahead of the best peer's mean.
function peer_rows(kind,    cs, count, i, c, v, b, m, worst, wc, wp, wv, wb, dm, bm) {
    count = contents_of(kind, cs)
    worst = ""
    for (i = 1; i <= count; i++) {
        c = cs[i]
        v = get(c, kind, default_of(c), "psnr"); b = best_peer(c, kind)
        if (v == "" || b == "") continue
        if (worst == "" || v - b < worst) { worst = v - b; wc = c; wp = peer; wv = v; wb = b }
    }
    if (worst == "") return
    crop[kind] = wc
    target_row(kind ": on every content no more than 0.5 dB behind the best peer",
        sprintf("weakest %s: %.2f dB, %s %.2f dB: %+.2f dB", wc, wv, label[wp], wb, worst),
        worst >= -0.5, sprintf("by %.2f dB", -0.5 - worst))
    dm = default_mean(kind, "psnr", cs, count); bm = best_peer_mean(kind, cs, count)
    target_row(kind ": on the mean over contents at least 1 dB ahead of the best peer",
        sprintf("%.2f dB, %s %.2f dB: %+.2f dB", dm, label[peer], bm, dm - bm),
        dm - bm >= 1, sprintf("by %.2f dB", 1 - (dm - bm)))
}

# A repaired share of the default on a kind, over the contents listed (space-separated).
function share_row(kind, which, list, bound,    cs, count, v) {
    count = split(list, cs, " ")
    if ((v = default_mean(kind, "rep", cs, count)) == "") return
    target_row(kind ": repaired on " which " at least " bound " %", sprintf("%.1f %%", v), v >= bound,
        sprintf("by %.1f points", bound - v))
}

# Interlaced: the default (the repair's interlaced mode) at least the better of by field and
# the whole frame on every clip and kind, and on clean clips no more moved than the whole frame.
function fields_rows(    k, i, c, kind, v, w, f, worst, wc, wk, mf, mo) {
    worst = ""
    for (k = 1; k <= ntape; k++) {
        kind = tape[k]
        for (i = 1; i <= ni; i++) {
            c = ilist[i]
            v = get(c, kind, "repairti", "psnr"); w = get(c, kind, "repairt", "psnr")
            f = get(c, kind, "repairtf", "psnr")
            if (v == "" || w == "" || f == "") continue
            if (f > w) w = f
            if (worst == "" || v - w < worst) { worst = v - w; wc = c; wk = kind }
        }
    }
    if (worst != "")
        target_row("interlaced: the default at every clip and kind at least the better of --fields on and --fields off",
            sprintf("weakest %s, %s: %+.2f dB against the better of them", wc, wk, worst),
            worst >= 0, sprintf("by %.2f dB", -worst))
    mf = mean_of("clean", "repairti", "mpx", ilist, ni); mo = mean_of("clean", "repairt", "mpx", ilist, ni)
    if (mf != "" && mo != "")
        target_row("clean interlaced clips: no more pixels moved by 8 levels or more than --fields off moves",
            sprintf("%.1f per million, --fields off %.1f", mf, mo), mf <= mo, sprintf("by %.1f per million", mf - mo))
}

# No harm on clean clips: changed at most 0.01 % and every clip at least 60 dB (the weakest
# content shown), nothing partly changed or moved by 8 levels (summed over contents).
function clean_rows(    i, c, all, count, f, v, most, mc, low, lc, partly, moved) {
    count = joined(plist, np, ilist, ni, all)
    most = ""; low = ""; partly = 0; moved = 0
    for (i = 1; i <= count; i++) {
        c = all[i]; f = default_of(c)
        if ((v = get(c, "clean", f, "changed")) != "" && (most == "" || v > most)) { most = v; mc = c }
        if ((v = get(c, "clean", f, "psnr")) != "" && (low == "" || v < low)) { low = v; lc = c }
        partly += get(c, "clean", f, "partly"); moved += get(c, "clean", f, "mpx")
    }
    if (most == "") return
    crop["clean"] = lc
    target_row("clean clips: at most 0.01 % of pixels changed, on every clip", sprintf("most %s: %.4f %%", mc, most),
        most <= 0.01, sprintf("by %.4f points", most - 0.01))
    target_row("clean clips: no pixel changed in some channels only", sprintf("%.4f %% summed over contents", partly),
        partly == 0, sprintf("%.4f %% partly changed", partly))
    target_row("clean clips: no pixel moved by 8 levels or more in colour", sprintf("%.1f per million summed over contents", moved),
        moved == 0, sprintf("%.1f per million", moved))
    target_row("clean clips: every clip at least 60 dB", sprintf("weakest %s: %.2f dB", lc, low), low >= 60,
        sprintf("by %.2f dB", 60 - low))
}

# Beside moved of the default on a kind, over its contents: no undamaged sample moved.
function beside_row(kind, what,    cs, count, v) {
    count = contents_of(kind, cs)
    if ((v = default_mean(kind, "umoved", cs, count)) == "") return
    target_row(what, sprintf("%.4f %% of undamaged samples moved by 8 levels or more", v), v == 0,
        sprintf("%.4f %%", v))
}

# The cut, the fade and the camera clip: the default never below the spatial rule, any kind.
function moving_row(    nm, mc, k, i, kind, v, b, worst, wc, wk, listed) {
    nm = split(moving, mc, " ")
    worst = ""
    for (i = 1; i <= nm; i++) {
        for (k = 1; k <= nkinds; k++) {
            kind = kind_list[k]
            v = get(mc[i], kind, "repairt", "psnr"); b = get(mc[i], kind, "repair", "psnr")
            if (v == "" || b == "") continue
            if (worst == "" || v - b < worst) { worst = v - b; wc = mc[i]; wk = kind }
        }
    }
    if (worst == "") return
    listed = moving; gsub(/ +/, ", ", listed)
    target_row("cuts, fades, moving camera (" listed "): the default never below the spatial rule",
        sprintf("weakest %s, %s: %+.2f dB", wc, wk, worst), worst >= 0, sprintf("by %.2f dB", -worst))
}

BEGIN {
    for (i = 1; i < ARGC; i++) {
        if (ARGV[i] == "-h" || ARGV[i] == "--help") { usage(); told = 1; exit 0 }
    }
    for (i = 1; i < ARGC; i++) {
        if (ARGV[i] ~ /^-./) {
            print "quality_round3_tables.awk: unknown option " ARGV[i] " (try --help)" > "/dev/stderr"
            told = 1; exit 2
        }
    }
    np = split(progressive, plist, " ")
    ni = split(interlaced, ilist, " ")
    for (i = 1; i <= ni; i++) interlacedSet[ilist[i]] = 1
    nkinds = split(kinds, kind_list, " ")
    ntape = split(tapekinds, tape, " ")
    nfilters = split(table, lines, "\n")
    for (i = 1; i <= nfilters; i++) {
        split(lines[i], parts, "|")
        id[i] = parts[1]; label[parts[1]] = parts[2]
    }
    titles["standard"] = "Standard damage (over grain)"
    titles["faint"] = "Faint damage (over grain)"
    titles["two-row"] = "Two-row streaks (over grain)"
    titles["adjacent"] = "Streaks on adjacent rows (over grain)"
    titles["two-apart"] = "Streaks two rows apart (over grain)"
    titles["dropout"] = "Full-width dropouts (over grain)"
    titles["standard-bare"] = "One-row streaks and impulses, bare"
    titles["two-row-bare"] = "Two-row streaks, bare"
    titles["impulse-bare"] = "Impulses, bare"
    titles["tape-single"] = "Tape: single dropouts with tails"
    titles["tape-continued"] = "Tape: dropouts continued on the field's next line"
    titles["tape-stuck"] = "Tape: stuck streaks"
    titles["tape-burst"] = "Tape: one-field bursts"
    titles["tape-mix"] = "Tape: the mix"
}
{
    key = $1 SUBSEP $3 SUBSEP $4
    add(key SUBSEP "psnr", $5)
    if ($8 >= 0) add(key SUBSEP "rep", $8)
    if ($15 >= 0) add(key SUBSEP "umoved", $15)
    add(key SUBSEP "partly", $16); add(key SUBSEP "changed", $17); add(key SUBSEP "mpx", $18)
}
END {
    if (told) exit
    peers = ""
    for (i = 1; i <= nfilters; i++) if (is_peer(id[i])) peers = peers (peers == "" ? "" : ", ") label[id[i]]
    print "The default is the repair mode with its temporal repair; on the interlaced clips it is the repair's interlaced mode (what `--fields auto` does with interlaced video), beside it by field (`--fields on`) and the row \"" label["repairt"] "\", the same on whole frames. Peers: " peers ". Repaired: share of damaged samples brought within 2 levels of the reference; beside moved: share of undamaged samples moved by 8 levels or more."
    print ""
    summary_table()
    for (k = 1; k <= nkinds; k++) kind_table(kind_list[k], titles[kind_list[k]] != "" ? titles[kind_list[k]] : kind_list[k])
    for (k = 1; k <= ntape; k++) kind_table(tape[k], titles[tape[k]] != "" ? titles[tape[k]] : tape[k], k == 1 ? "Interlaced clips, tape's dropouts by field on the clean clip (its reference)." : "")
    clean_table()

    rows = ""
    for (k = 1; k <= nkinds; k++) peer_rows(kind_list[k])
    for (k = 1; k <= ntape; k++) peer_rows(tape[k])
    movingc = ""
    for (i = 1; i <= np; i++) if (index(" " still " ", " " plist[i] " ") == 0) movingc = movingc " " plist[i]
    stillc = still; gsub(/^ +| +$/, "", stillc); gsub(/ +/, ", ", stillc)
    share_row("two-row-bare", "still content (" stillc ")", still, 80)
    share_row("two-row-bare", "moving content (every other progressive clip)", movingc, 50)
    share_row("impulse-bare", "every progressive clip", progressive, 80)
    fields_rows()
    clean_rows()
    beside_row("tape-stuck", "tape-stuck: a streak in the frames around and not in the frame leaves the frame as it is (nothing undamaged moved)")
    beside_row("two-apart", "two-apart: no band made between streaks (nothing undamaged moved)")
    beside_row("tape-continued", "tape-continued: no band made between a field's two lines (nothing undamaged moved)")
    moving_row()
    print "#### Targets"
    print ""
    print "Each target as this run measures it, for the default (the repair's interlaced mode on the interlaced clips); the best peer is the best of the four peers on that content, or on the mean."
    print ""
    print "| target | measured | met |"
    print "|---|---|---|"
    printf "%s", rows
    for (k = 1; k <= nkinds; k++) if (kind_list[k] in crop) printf "crop\t%s\t%s\n", crop[kind_list[k]], kind_list[k]
    for (k = 1; k <= ntape; k++) if (tape[k] in crop) printf "crop\t%s\t%s\n", crop[tape[k]], tape[k]
    if ("clean" in crop) printf "crop\t%s\t%s\n", crop["clean"], "clean"
}
