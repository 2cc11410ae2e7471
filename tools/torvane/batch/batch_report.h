#pragma once
// `torvane batch --report OUTDIR`: the manifests of every task in OUTDIR merged into one
// table, a row per input as its last line tells it (a file whose last line is "started"
// was cut off: unfinished), then the totals and the throughput of the files made.
#include <string>

namespace torvane::video_tool::batch {

// Prints the table on standard output. Returns 0 when every file is done or skipped, 1 when
// any failed or is unfinished, kExitUnreadableInput when OUTDIR holds no manifest.
int PrintReport(const std::string &outDir);

} // namespace torvane::video_tool::batch
