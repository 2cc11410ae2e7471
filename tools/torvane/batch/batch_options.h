#pragma once
// What `torvane batch` is asked to do: the list, the output folder, this task's share of
// the list, and the options every file is cleaned with.
#include "options/tool_options.h"
#include "shard.h"

#include <string>

namespace torvane::video_tool::batch {

struct BatchOptions {
    std::string list;   // a file of paths, one a line, or a folder walked for video files
    std::string outDir; // outputs, records, masks, stats and manifests go under it
    std::string reportDir; // --report: only the report of this folder's manifests
    Shard shard;
    bool mask = false;  // each file's mask beside its output
    bool stats = false; // each file's stats beside its output
    bool hidden = false; // a walk takes hidden names (.NAME) too
    std::string extension = "mkv"; // the outputs' (--format, else mkv)
    ToolOptions file;   // input, output, mask and stats empty: set per file
};

// Parses the words after "batch" (argv[0] is "batch" itself) into *options; the shard comes
// from --shard, else from Slurm's array variables, and --threads by default from
// SLURM_CPUS_PER_TASK. Returns -1 to go on, or the status to exit with at once.
int ParseBatchOptions(int argc, char **argv, BatchOptions *options);

} // namespace torvane::video_tool::batch
