#pragma once
// `torvane batch --report OUTDIR`: the manifests of every task in OUTDIR merged into one
// table, a row per input as its last line tells it (a file whose last line is "started"
// was cut off: unfinished), then what the table cannot show: how many files of the list
// no task has started (and the manifests of tasks that never ran), and the manifest lines
// that cannot be read; then the totals and the throughput of the files made.
#include <string>

namespace torvane::video_tool::batch {

// Prints the table on standard output. Returns 0 when every file of the list is done or
// skipped and every line reads, 1 otherwise, kExitUnreadableInput when OUTDIR holds no
// manifest.
int PrintReport(const std::string &outDir);

} // namespace torvane::video_tool::batch
