#!/usr/bin/awk -Wexec
# The quality benchmark's tables and targets, in Markdown, from the results of
# scripts/quality.sh: one line per content, seed, damage kind and filter, tab-separated:
#   content seed kind id psnr ssim damaged repaired% r1-7 r8-15 r16-31 r32-63 r64+ moved8%
#   undamaged-moved8% partly-changed% changed%
# Variables: contents (space-separated, in table order), table (the script's filter table,
# id|label|how lines), speedfile (id and ms/frame lines, and "library OPEN_MS REPAIR_MS
# TEMPORAL_MS"), kinds (the run's kinds, space-separated), moving (the contents with moving
# pictures, cuts and fades, where the temporal repair is judged against the spatial repair).
# Figures of several seeds are averaged per content first; means over contents are plain
# means of the per-content figures (dB for PSNR).
#
# Run as a program (the line above: -Wexec, the last option of mawk and of gawk, so that
# --help reaches this program and not awk), it answers -h and --help with its usage.

function usage() {
    print "usage: quality_tables.awk [-h | --help]"
    print "       awk -F'\\t' -v contents=C -v table=T -v speedfile=F -v kinds=K -v moving=M \\"
    print "           -f quality_tables.awk RESULTS.tsv"
    print ""
    print "The quality benchmark's tables and targets, in Markdown, from the results of"
    print "quality.sh (RESULTS.tsv: one tab-separated line per content, seed, damage kind and"
    print "filter), as quality.sh runs it: contents, the contents in table order; table, the"
    print "filter table (id|label|how lines); speedfile, the speed figures; kinds, the run's"
    print "damage kinds; moving, the contents with moving pictures."
    print ""
    print "  -h, --help   show this text"
}

# A table of a row per filter: one column per "kind:field:digits" word of cols, each the
# mean over contents, under the column names of header; then perKind's PSNR per content.
function means_table(header, cols, perKind,    ncols, col, part, i, c, f, line) {
    ncols = split(cols, col, " ")
    print "| filter | " header per_content_header() " |"
    print dashes(1 + ncols + ncontents)
    for (i = 1; i <= nfilters; i++) {
        f = id[i]
        line = "| " label[f]
        for (c = 1; c <= ncols; c++) {
            split(col[c], part, ":")
            line = line " | " fmt(mean_over_contents(part[1], f, part[2]), part[3])
        }
        print line per_content(perKind, f, "psnr", 2) " |"
    }
}

# One damage kind's table: PSNR, SSIM, share repaired and harm beside the damage, means
# over contents, then PSNR per content; what says how the kind is made.
function damage_table(title, kind, what) {
    print "### " title
    print ""
    if (what != "") { print what; print "" }
    means_table("PSNR dB | SSIM | repaired % | beside moved %",
                kind ":psnr:2 " kind ":ssim:4 " kind ":rep:1 " kind ":umoved:3", kind)
}

function add(key, value) { sum[key] += value; n[key]++ }
function avg(key) { return n[key] ? sum[key] / n[key] : "" }
function fmt(value, digits) { return value == "" ? "-" : sprintf("%." digits "f", value) }
function mean_over_contents(kind, id, field,    i, total, count, v) {
    total = 0; count = 0
    for (i = 1; i <= ncontents; i++) {
        v = avg(content[i] SUBSEP kind SUBSEP id SUBSEP field)
        if (v != "") { total += v; count++ }
    }
    return count ? total / count : ""
}
# Every filter but ours (no filter and the repair mode, spatial and temporal) is a peer.
function is_peer(id) { return id != "none" && id != "repair" && id != "repairt" }
function per_content_header(    i, line) {
    line = ""
    for (i = 1; i <= ncontents; i++) line = line " | " content[i]
    return line
}
function per_content(kind, id, field, digits,    i, line) {
    line = ""
    for (i = 1; i <= ncontents; i++) line = line " | " fmt(avg(content[i] SUBSEP kind SUBSEP id SUBSEP field), digits)
    return line
}
function dashes(count,    line, i) { line = ""; for (i = 0; i < count; i++) line = line "|---"; return line "|" }

# The second round's targets: a row per target and filter, target | measured | met (and by
# how much when missed); a row whose filters are not in the run is left out.
function targets(    f, k, kind) {
    target_rows = ""
    for (k = 1; k <= 2; k++) {
        kind = k == 1 ? "standard" : "standard-bare"
        above_peers_row(kind, "repairt"); above_peers_row(kind, "repair")
    }
    faint_rows("repairt"); faint_rows("repair")
    for (k = 1; k <= 2; k++) {
        kind = k == 1 ? "two-row" : "two-row-bare"
        repaired_row(kind, "repairt"); above_none_row(kind, "repairt")
    }
    for (f = 1; f <= 2; f++) {
        first_round_row("clean", ours[f], first_round_clean)
        first_round_row("grain", ours[f], first_round_grain)
    }
    for (f = 1; f <= 2; f++) { clean_changed_row(ours[f]); clean_partly_row(ours[f]) }
    for (f = 1; f <= 2; f++) beside_row(ours[f])
    moving_row()
    speed_row("repair mode", library_repair, 1.5)
    speed_row("repair mode with its temporal repair", library_temporal, 2)
    if (target_rows == "") return
    print ""
    print "### Targets of the second round"
    print ""
    print "On this run's contents. Peers: every filter but no filter and the repair mode. A target on every content shows its weakest content; means are over contents."
    print ""
    print "| target | measured | met |"
    print "|---|---|---|"
    printf "%s", target_rows
}
function target_row(target, measured, ok, missed) {
    target_rows = target_rows sprintf("| %s | %s | %s |\n", target, measured, ok ? "yes" : "**no**, " missed)
}
function in_run(f) { return f in label }
function name(f) { return "*" label[f] "*" }
function psnr_on(c, kind, f) { return avg(c SUBSEP kind SUBSEP f SUBSEP "psnr") }
# The peer with the highest PSNR on content c (c "": mean over contents): sets peer_id;
# "" when no peer was measured.
function best_peer(c, kind,    i, v, best) {
    best = ""
    for (i = 1; i <= nfilters; i++) {
        if (!is_peer(id[i])) continue
        v = c == "" ? mean_over_contents(kind, id[i], "psnr") : psnr_on(c, kind, id[i])
        if (v != "" && (best == "" || v > best)) { best = v; peer_id = id[i] }
    }
    return best
}
# The content of kind where f's PSNR is lowest against g's (g "": the best peer's there):
# returns f - g in dB and sets weak_content, weak_f, weak_g and weak_id; "" when none.
function weakest_margin(kind, f, g,    i, c, v, b, weakest) {
    weakest = ""
    for (i = 1; i <= ncontents; i++) {
        c = content[i]
        v = psnr_on(c, kind, f)
        b = g == "" ? best_peer(c, kind) : psnr_on(c, kind, g)
        if (v == "" || b == "" || (weakest != "" && v - b >= weakest)) continue
        weakest = v - b; weak_content = c; weak_f = v; weak_g = b; weak_id = g == "" ? peer_id : g
    }
    return weakest
}
function above_peers_row(kind, f,    m) {
    if (!in_run(f) || (m = weakest_margin(kind, f, "")) == "") return
    target_row(kind " damage: " name(f) " at least 1 dB above the best peer on every content",
        sprintf("weakest %s: %.2f dB, best peer there %s %.2f dB: %+.2f dB", weak_content, weak_f, label[weak_id], weak_g, m),
        m >= 1, sprintf("%.2f dB short", 1 - m))
}
function faint_rows(f,    v, nv, b, m) {
    if (!in_run(f) || !in_run("none")) return
    v = mean_over_contents("faint", f, "psnr"); nv = mean_over_contents("faint", "none", "psnr")
    if ((b = best_peer("", "faint")) != "")
        target_row("faint damage: " name(f) " better than no filter and every peer",
            sprintf("%.2f dB, no filter %.2f dB, best peer %s %.2f dB", v, nv, label[peer_id], b),
            v > nv && v > b, sprintf("%.2f dB short", (nv > b ? nv : b) - v))
    if ((m = weakest_margin("faint", f, "none")) != "")
        target_row("faint damage, per content: " name(f) " none below no filter",
            sprintf("weakest %s: %+.2f dB against no filter", weak_content, m), m >= 0, sprintf("%.2f dB below", -m))
}
function repaired_row(kind, f,    r) {
    if (!in_run(f) || (r = mean_over_contents(kind, f, "rep")) == "") return
    target_row(kind " streaks: " name(f) " repairs at least 50 %", sprintf("%.1f %%", r), r >= 50,
        sprintf("%.1f points short", 50 - r))
}
function above_none_row(kind, f,    m) {
    if (!in_run(f) || !in_run("none") || (m = weakest_margin(kind, f, "none")) == "") return
    target_row(kind " streaks: " name(f) " above no filter on every content",
        sprintf("weakest %s: %+.2f dB against no filter", weak_content, m), m > 0, sprintf("%.2f dB below", -m))
}
function first_round_row(kind, f, first,    v) {
    if (!in_run(f) || (v = mean_over_contents(kind, f, "psnr")) == "") return
    target_row(kind " clips: " name(f) " no worse than the first round's repair mode",
        sprintf("%.2f dB, first round %.2f dB: %+.2f dB", v, first, v - first), v >= first,
        sprintf("%.2f dB short", first - v))
}
function clean_changed_row(f,    v) {
    if (!in_run(f) || (v = mean_over_contents("clean", f, "changed")) == "") return
    target_row("clean clips: " name(f) " changes at most 0.01 % of pixels", sprintf("%.4f %%", v),
        v <= 0.01, sprintf("%.4f points over", v - 0.01))
}
# Not a mean: any partly changed pixel on any content misses it.
function clean_partly_row(f,    i, v, total, count) {
    if (!in_run(f)) return
    total = 0; count = 0
    for (i = 1; i <= ncontents; i++) {
        v = avg(content[i] SUBSEP "clean" SUBSEP f SUBSEP "partly")
        if (v != "") { total += v; count++ }
    }
    if (count == 0) return
    target_row("clean clips: " name(f) " changes no pixel partly", sprintf("%.6f %% summed over contents", total),
        total == 0, sprintf("%.6f %% partly changed", total))
}
function beside_row(f,    v, nv) {
    if (!in_run(f) || !in_run("none")) return
    v = mean_over_contents("two-apart", f, "umoved"); nv = mean_over_contents("two-apart", "none", "umoved")
    if (v == "" || nv == "") return
    target_row("streaks two rows apart: " name(f) " moves beside no more than no filter",
        sprintf("beside moved %.3f %%, no filter %.3f %%", v, nv), v <= nv, sprintf("%.3f points over", v - nv))
}
# On moving pictures, cuts and fades the temporal repair must never cost PSNR, on any kind of
# damage (the clean and the grain clips have none).
function moving_row(    nm, mc, nk, kk, i, k, v, b, weakest, wc, wk, listed) {
    if (!in_run("repair") || !in_run("repairt")) return
    nm = split(moving, mc, " "); nk = split(kinds, kk, " ")
    weakest = ""
    for (i = 1; i <= nm; i++) {
        for (k = 1; k <= nk; k++) {
            if (kk[k] == "clean" || kk[k] == "grain") continue
            v = psnr_on(mc[i], kk[k], "repairt"); b = psnr_on(mc[i], kk[k], "repair")
            if (v == "" || b == "" || (weakest != "" && v - b >= weakest)) continue
            weakest = v - b; wc = mc[i]; wk = kk[k]
        }
    }
    if (weakest == "") return
    listed = moving; gsub(/ +/, ", ", listed)
    target_row("moving pictures, cuts and fades (" listed "), every damage kind: " name("repairt") " never below " name("repair"),
        sprintf("weakest %s, %s: %+.2f dB", wc, wk, weakest), weakest >= 0, sprintf("%.2f dB below", -weakest))
}
function speed_row(what, ms, bound,    ratio) {
    if (library_open == "" || ms == "") return
    ratio = ms / library_open
    target_row("speed: the native library's " what " within " bound "x of its open band mode", sprintf("%.2fx", ratio),
        ratio <= bound, sprintf("%.2fx over", ratio - bound))
}

BEGIN {
    for (i = 1; i < ARGC; i++) {
        if (ARGV[i] == "-h" || ARGV[i] == "--help") { usage(); told = 1; exit 0 }
    }
    for (i = 1; i < ARGC; i++) {
        if (ARGV[i] ~ /^-./) {
            print "quality_tables.awk: unknown option " ARGV[i] " (try --help)" > "/dev/stderr"
            told = 1; exit 2
        }
    }
    # The first round's repair mode, PSNR against the input, mean over its contents.
    first_round_clean = 88.38; first_round_grain = 90.99
    ours[1] = "repairt"; ours[2] = "repair"
    ncontents = split(contents, content, " ")
    nfilters = split(table, lines, "\n")
    for (i = 1; i <= nfilters; i++) {
        split(lines[i], parts, "|")
        id[i] = parts[1]; label[parts[1]] = parts[2]
    }
    while ((getline line < speedfile) > 0) {
        split(line, parts, "\t")
        if (parts[1] == "library") { library_open = parts[2]; library_repair = parts[3]; library_temporal = parts[4] }
        else { speed[parts[1]] = parts[2]; nspeed++ }
    }
}
{
    key = $1 SUBSEP $3 SUBSEP $4
    add(key SUBSEP "psnr", $5); add(key SUBSEP "ssim", $6)
    if ($8 >= 0) add(key SUBSEP "rep", $8)
    for (b = 9; b <= 13; b++) if ($b != "-") add(key SUBSEP "b" (b - 8), $b)
    add(key SUBSEP "moved", $14)
    if ($15 >= 0) add(key SUBSEP "umoved", $15)
    add(key SUBSEP "partly", $16); add(key SUBSEP "changed", $17)
}
END {
    if (told) exit
    print "### Standard damage"
    print ""
    print "PSNR and SSIM against the reference, means over contents; repaired: share of damaged samples brought within 2 levels, overall and by strength; beside moved: share of the undamaged samples the filter moves by 8 levels or more; then PSNR per content."
    print ""
    means_table("PSNR dB | SSIM | repaired % | 8-15 | 16-31 | 32-63 | 64+ | beside moved %",
                "standard:psnr:2 standard:ssim:4 standard:rep:1 standard:b2:1 standard:b3:1 standard:b4:1 standard:b5:1 standard:umoved:3",
                "standard")
    print ""
    damage_table("Faint damage", "faint")
    print ""
    damage_table("Two-row streaks", "two-row")
    print ""
    damage_table("Streaks on adjacent rows", "adjacent", "Pairs of independent one-row streaks of the standard kinds, the second on the row below the first, overlapping it.")
    print ""
    damage_table("Streaks two rows apart", "two-apart", "Pairs as above with one undamaged row between them: a filter that makes a streak of that row shows in beside moved.")
    print ""
    damage_table("Full-width dropouts", "dropout", "One-row lines across the whole frame, white or black in every channel.")
    print ""
    damage_table("Standard damage without grain", "standard-bare", "The standard damage on the clean clip, which is its reference: no grain beneath.")
    print ""
    damage_table("Two-row streaks without grain", "two-row-bare", "The two-row streaks on the clean clip, which is its reference.")
    print ""
    print "### Harm on undamaged clips"
    print ""
    print "The filter's output against its input: the clean clip (no grain) and the grain clip; moved: share of samples changed by 8 levels or more; partly changed: share of the clean clip's pixels changed in one or two of their three channels (a change of hue); changed: in any of them. Then the clean clip's PSNR per content."
    print ""
    means_table("clean PSNR dB | clean moved % | clean partly changed % | clean changed % | grain PSNR dB | grain moved %",
                "clean:psnr:2 clean:moved:3 clean:partly:3 clean:changed:3 grain:psnr:2 grain:moved:3", "clean")
    if (nspeed > 0) {
        print ""
        print "### Speed"
        print ""
        print "Milliseconds per frame (640x360, planar RGB, one thread), one filter after the other in the same run: the wall time of one process over the first content's standard clip 20 times (ffmpeg reading it, ours holding it in memory), output discarded, best of 3, less that of the same process without a filter (ffmpeg: `null`; ours: a copy)."
        print ""
        print "| filter | ms/frame |"
        print "|---|---|"
        for (i = 1; i <= nfilters; i++) if (id[i] in speed) print "| " label[id[i]] " | " fmt(speed[id[i]], 2) " |"
        if (library_open != "") {
            print ""
            printf "The native library's filter calls alone on the same frames (every content's standard clip, best of 5): open band mode %.2f ms, repair mode %.2f ms, repair mode with its temporal repair %.2f ms for one frame of each content: repair takes %.2fx the time of open band mode, with the temporal repair %.2fx. These are one run's figures, taken beside the rest of the benchmark; the authoritative speed figures come from `torvane_check --bench`.\n", library_open, library_repair, library_temporal, library_repair / library_open, library_temporal / library_open
        }
    }

    targets()
}
