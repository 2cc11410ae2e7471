#include "batch_options.h"

#include "base/exit_status.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace torvane::video_tool::batch {

using namespace torvane::command_line;

namespace {

const char kUsage[] = "usage: torvane batch LIST OUTDIR [options]\n"
                      "       torvane batch --report OUTDIR";

const char kDescription[] =
    "Cleans every video of LIST into OUTDIR. LIST is a text file of paths, one a line, a\n"
    "relative one taken from the list file's own folder (wherever the batch runs), or a\n"
    "folder walked for video files: each real folder once, links that lead back not\n"
    "followed, hidden names (.NAME) skipped unless --hidden, and OUTDIR and any batch's\n"
    "output folder (known by its manifests and records) left out. A file listed or reached\n"
    "twice is taken once, with a note. Each output goes under the input's path relative to\n"
    "the list's folder (for a file of paths, the folder all its paths share), with the\n"
    "extension of --format (default mkv). Each file is cleaned as torvane cleans one, with\n"
    "the options given; --mask and --stats write each file's mask and stats beside its\n"
    "output. A file whose record says it was made from this input (size, time, first and\n"
    "last MiB) with these options, and whose output, mask and stats are still as made, is\n"
    "skipped, so a batch stopped at any moment finishes when run again; a file another task\n"
    "is making is skipped as held. One JSON line per file goes to the task's manifest in\n"
    "OUTDIR; --report OUTDIR makes a table of them, with the files of the list no task\n"
    "started. A line per file finished goes to standard error (with a bar over the files on\n"
    "a terminal). A file that fails is told and the others go on; the exit status is 0 when\n"
    "none failed and 1 when any did, 2 when LIST is a media or binary file (refused before\n"
    "any work), and 4 when LIST names no file at all (an empty list, or an empty folder:\n"
    "most likely an archive's disk not mounted). Under Slurm, the task's shard is its place\n"
    "in the job array (FIRST-LAST or FIRST-LAST:STEP), and --threads is by default\n"
    "SLURM_CPUS_PER_TASK.\n";

// SLURM_CPUS_PER_TASK, when Slurm gives it: the cores the task was given.
int SlurmCpusPerTask() {
    const char *text = std::getenv("SLURM_CPUS_PER_TASK");
    uint64_t cpus = 0;
    return text != nullptr && ReadWholeNumber(text, 1, 256, cpus) ? int(cpus) : 0;
}

} // namespace

int ParseBatchOptions(int argc, char **argv, BatchOptions *options) {
    CLI::App app(kDescription, "torvane batch");
    UseToolGrammar(app, kUsage);
    app.footer(ToolFooter());

    BatchOptions parsed;
    app.add_option("LIST", parsed.list, "a file of input paths, one a line, or a folder")
        ->type_name("LIST");
    app.add_option("OUTDIR", parsed.outDir, "the folder the outputs go under")
        ->type_name("FOLDER");
    bool shardGiven = false;
    AddParsedOption<Shard>(
        app, "--shard", parsed.shard,
        [](const std::string &text, Shard &shard) { return ParseShard(text, &shard); },
        "I/N with I from 0 to N-1",
        "take the files whose place in LIST (from 0) is I modulo N (default:\n"
        "the task's share of a Slurm job array, else every file)")
        ->type_name("I/N")
        ->each([&shardGiven](const std::string &) { shardGiven = true; });
    app.add_option("--report", parsed.reportDir,
                   "print the table of the manifests in FOLDER and nothing else")
        ->type_name("FOLDER");
    const std::function<void()> settle = AddFileOptions(app, parsed.file);
    app.add_flag("--mask", parsed.mask,
                 "also write each file's mask video beside its output (NAME.mask.EXT)");
    app.add_flag("--stats", parsed.stats,
                 "also write each file's stats beside its output (NAME.stats.jsonl)");
    app.add_flag("--hidden", parsed.hidden,
                 "also take hidden names (.NAME, such as .Trashes/ or ._NAME) in a\n"
                 "folder's walk");
    app.final_callback([&] {
        settle();
        if (!parsed.reportDir.empty() && (!parsed.list.empty() || !parsed.outDir.empty())) {
            throw CLI::ValidationError("--report takes the folder alone: no LIST or OUTDIR");
        }
        if (parsed.reportDir.empty() && parsed.outDir.empty()) {
            throw CLI::ValidationError("LIST and OUTDIR are required");
        }
    });

    int exitStatus = kExitSuccess;
    if (!ParseOrExit(app, argc, argv, "torvane batch", &exitStatus)) {
        return exitStatus;
    }
    if (!shardGiven) {
        std::string problem;
        if (!ShardFromSlurm(&parsed.shard, &problem)) {
            PrintUsageError("torvane batch", problem);
            return kExitBadOptions;
        }
    }
    if (app.get_option("--threads")->count() == 0) {
        parsed.file.threads = SlurmCpusPerTask();
    }
    if (!parsed.file.format.empty()) {
        parsed.extension = parsed.file.format;
    }
    *options = parsed;
    return -1;
}

} // namespace torvane::video_tool::batch
