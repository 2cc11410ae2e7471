#!/usr/bin/awk -f
# The quality benchmark's tables and targets, in Markdown, from the results of
# scripts/quality.sh: one line per content, seed, damage kind and filter, tab-separated:
#   content seed kind id psnr ssim damaged repaired% r1-7 r8-15 r16-31 r32-63 r64+ moved8%
#   undamaged-moved8% partly-changed%
# Variables: contents (space-separated, in table order), table (the script's filter table,
# id|label|how lines), speedfile (id and ms/frame lines, and "library OPEN_MS REPAIR_MS").
# Figures of several seeds are averaged per content first; means over contents are plain
# means of the per-content figures (dB for PSNR).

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
function is_peer(id) { return id ~ /^(rg[0-9]+|median|tmedian|hqdn3d|atadenoise|fftdnoiz|vmedian)$/ }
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
function yesno(ok) { return ok ? "yes" : "**no**" }

BEGIN {
    ncontents = split(contents, content, " ")
    nfilters = split(table, lines, "\n")
    for (i = 1; i <= nfilters; i++) {
        split(lines[i], parts, "|")
        id[i] = parts[1]; label[parts[1]] = parts[2]
    }
    while ((getline line < speedfile) > 0) {
        split(line, parts, "\t")
        if (parts[1] == "library") { library_open = parts[2]; library_repair = parts[3] }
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
    add(key SUBSEP "partly", $16)
}
END {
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
    print "The filter's output against its input: the clean clip (no grain) and the grain clip; moved: share of samples changed by 8 levels or more; partly changed: share of the clean clip's pixels changed in one or two of their three channels (a change of hue). Then the clean clip's PSNR per content."
    print ""
    means_table("clean PSNR dB | clean moved % | clean partly changed % | grain PSNR dB | grain moved %",
                "clean:psnr:2 clean:moved:3 clean:partly:3 grain:psnr:2 grain:moved:3", "clean")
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
            printf "The native library's filter calls alone on the same frames (every content's standard clip, best of 5): open band mode %.2f ms, repair mode %.2f ms for one frame of each content: repair takes %.2fx the time of open band mode.\n", library_open, library_repair, library_repair / library_open
        }
    }

    # Targets.
    best_std = ""; best_faint = ""; best_clean_id = ""
    for (i = 1; i <= nfilters; i++) {
        f = id[i]
        if (!is_peer(f)) continue
        v = mean_over_contents("standard", f, "psnr")
        if (best_std == "" || v > best_std) { best_std = v; best_std_id = f }
        v = mean_over_contents("faint", f, "psnr")
        if (best_faint == "" || v > best_faint) { best_faint = v; best_faint_id = f }
        v = mean_over_contents("standard", f, "rep")
        if (v >= 75) {
            w = mean_over_contents("clean", f, "psnr")
            if (best_clean_id == "" || w > best_clean) { best_clean = w; best_clean_id = f }
        }
        if (most_id == "" || v > most_rep) { most_rep = v; most_id = f }
    }
    if (!("repair" in label)) exit
    r_std = mean_over_contents("standard", "repair", "psnr")
    r_faint = mean_over_contents("faint", "repair", "psnr")
    r_two = mean_over_contents("two-row", "repair", "psnr")
    r_clean = mean_over_contents("clean", "repair", "psnr")
    r_grain = mean_over_contents("grain", "repair", "psnr")
    print ""
    print "### Targets"
    print ""
    print "| target | measured | met |"
    print "|---|---|---|"
    if (best_std != "")
        printf "| standard damage: repair's mean PSNR at least 1 dB above the best peer's | repair %.2f dB, best peer %s %.2f dB: %+.2f dB | %s |\n", r_std, label[best_std_id], best_std, r_std - best_std, yesno(r_std - best_std >= 1)
    n_faint = mean_over_contents("faint", "none", "psnr")
    if (best_faint != "" && n_faint != "")
        printf "| faint damage: better than no filter and every peer | repair %.2f dB, no filter %.2f dB, best peer %s %.2f dB | %s |\n", r_faint, n_faint, label[best_faint_id], best_faint, yesno(r_faint > n_faint && r_faint > best_faint)
    if (best_clean_id != "") {
        b_grain = mean_over_contents("grain", best_clean_id, "psnr")
        printf "| clean clips: at least 5 dB above the best peer repairing 75 %% or more | repair %.2f dB, %s %.2f dB: %+.2f dB | %s |\n", r_clean, label[best_clean_id], best_clean, r_clean - best_clean, yesno(r_clean - best_clean >= 5)
        printf "| grain clips: the same | repair %.2f dB, %s %.2f dB: %+.2f dB | %s |\n", r_grain, label[best_clean_id], b_grain, r_grain - b_grain, yesno(r_grain - b_grain >= 5)
    } else if (most_id != "") {
        # No peer reaches 75 % by this measure (grain keeps most repairs over 2 levels off):
        # the peer that repairs the most stands in.
        m_clean = mean_over_contents("clean", most_id, "psnr"); m_grain = mean_over_contents("grain", most_id, "psnr")
        printf "| clean clips: at least 5 dB above the best peer repairing 75 %% or more | no peer repairs 75 %%; the one that repairs the most, %s (%.1f %%), %.2f dB; repair %.2f dB: %+.2f dB | %s |\n", label[most_id], most_rep, m_clean, r_clean, r_clean - m_clean, yesno(r_clean - m_clean >= 5)
        printf "| grain clips: the same | %s %.2f dB, repair %.2f dB: %+.2f dB | %s |\n", label[most_id], m_grain, r_grain, r_grain - m_grain, yesno(r_grain - m_grain >= 5)
    }
    d_clean = mean_over_contents("clean", "rule24", "psnr"); d_grain = mean_over_contents("grain", "rule24", "psnr")
    if (d_clean != "")
        printf "| clean and grain clips: no lower than the module's rule at its defaults | clean %.2f against %.2f dB, grain %.2f against %.2f dB | %s |\n", r_clean, d_clean, r_grain, d_grain, yesno(r_clean >= d_clean && r_grain >= d_grain)
    # These two need the run without a filter.
    if ("none" in label) {
        n_two = mean_over_contents("two-row", "none", "psnr")
        printf "| two-row streaks: no worse than no filter | repair %.2f dB, no filter %.2f dB: %+.3f dB | %s |\n", r_two, n_two, r_two - n_two, yesno(r_two >= n_two)
        weakest = ""; all_ok = 1
        for (i = 1; i <= ncontents; i++) {
            m = avg(content[i] SUBSEP "faint" SUBSEP "repair" SUBSEP "psnr") - avg(content[i] SUBSEP "faint" SUBSEP "none" SUBSEP "psnr")
            if (m < 0) all_ok = 0
            if (weakest == "" || m < weakest_margin) { weakest = content[i]; weakest_margin = m }
        }
        printf "| faint damage, per content: none below no filter | weakest %s: %+.2f dB against no filter | %s |\n", weakest, weakest_margin, yesno(all_ok)
    }
    if (library_open != "")
        printf "| speed: within 1.5x of the native library's open band mode | %.2fx | %s |\n", library_repair / library_open, yesno(library_repair / library_open <= 1.5)
}
