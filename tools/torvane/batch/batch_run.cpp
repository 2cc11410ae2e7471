#include "batch_run.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/progress.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "batch_list.h"
#include "input_record.h"
#include "manifest.h"
#include "output_lock.h"
#include "run/transcode.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

// Every file the batch writes for one input: the output, the mask and stats when asked
// for, and the record.
struct FilePaths {
    MadeFiles made;
    std::string record;
};

FilePaths PathsFor(const BatchOptions &options, const BatchFile &file) {
    FilePaths paths;
    paths.made.output = OutputPathFor(options.outDir, file.relative, options.extension);
    if (options.mask) {
        paths.made.mask = BesideOutput(paths.made.output, "mask", options.extension);
    }
    if (options.stats) {
        paths.made.stats = BesideOutput(paths.made.output, "stats", "jsonl");
    }
    paths.record = RecordPathFor(paths.made.output);
    return paths;
}

std::vector<std::string> Written(const FilePaths &paths) {
    std::vector<std::string> written{paths.made.output, paths.record};
    for (const std::string *path : {&paths.made.mask, &paths.made.stats}) {
        if (!path->empty()) {
            written.push_back(*path);
        }
    }
    return written;
}

class Task {
  public:
    Task(const BatchOptions &options, Manifest *manifest)
        : options_(options), manifest_(manifest), locks_(options.outDir) {}

    // Cleans one file unless its output is already made from it, or another task is making
    // it; returns its manifest line.
    ManifestLine Clean(const BatchFile &file);

  private:
    ManifestLine Made(ManifestLine line, const std::string &record, const ToolOptions &job,
                      const MadeFiles &made);

    const BatchOptions &options_;
    Manifest *manifest_;
    OutputLocks locks_;
};

ManifestLine Task::Clean(const BatchFile &file) {
    const FilePaths paths = PathsFor(options_, file);
    ManifestLine line;
    line.input = file.input;
    line.output = paths.made.output;
    ToolOptions job = options_.file;
    job.input = line.input;
    job.output = line.output;
    job.quiet = true; // the batch's own bar runs over the files
    job.maskPath = paths.made.mask;
    job.statsPath = paths.made.stats;
    std::string record;
    try {
        record = MakeRecord(file.input, job, options_.mask, options_.stats);
    } catch (const ToolError &error) {
        line.status = "failed";
        line.exitCode = error.exitCode();
        line.error = error.what();
        return line;
    }
    // Held from before the record is read until the record is written, so that no two tasks
    // both find the output unmade.
    if (!locks_.Hold(line.output)) {
        line.status = "held";
        line.error = "another task is making it";
        return line;
    }
    switch (MatchRecord(record, paths.made)) {
    case RecordMatch::Proven:
        line.status = "skipped";
        break;
    case RecordMatch::Unproven:
        // Made before records held the files made: the record is completed.
        try {
            WriteRecord(record, paths.made);
            line.status = "skipped";
        } catch (const ToolError &error) {
            line.status = "failed";
            line.exitCode = error.exitCode();
            line.error = error.what();
        }
        break;
    case RecordMatch::None:
        line = Made(line, record, job, paths.made);
        break;
    }
    locks_.Release();
    return line;
}

ManifestLine Task::Made(ManifestLine line, const std::string &record, const ToolOptions &job,
                        const MadeFiles &made) {
    line.status = "started";
    manifest_->Append(line);
    const auto start = std::chrono::steady_clock::now();
    try {
        std::error_code ignored;
        // The old record goes first: an output replaced but not yet recorded is never taken
        // for the old one.
        fs::remove(RecordPathFor(line.output), ignored);
        fs::create_directories(fs::path(line.output).parent_path(), ignored);
        RunSummary summary;
        Transcode(job, &summary);
        WriteRecord(record, made);
        line.status = "done";
        line.frames = summary.frames;
        line.replacedShare = summary.samplesFiltered > 0
                                 ? double(summary.samplesReplaced) / double(summary.samplesFiltered)
                                 : 0;
    } catch (const ToolError &error) {
        line.status = StopSignal() != 0 ? "stopped" : "failed";
        line.exitCode = StopSignal() != 0 ? SignalStatus(StopSignal()) : error.exitCode();
        line.error = error.what();
    } catch (const std::exception &error) {
        line.status = "failed";
        line.exitCode = kExitFailed;
        line.error = error.what();
    }
    line.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return line;
}

void Tell(const ManifestLine &line, size_t place, size_t count, bool quiet) {
    if (quiet && line.status != "failed" && line.status != "held") {
        return;
    }
    ClearProgressLine();
    std::string text = "torvane batch: [" + std::to_string(place) + "/" + std::to_string(count) +
                       "] " + line.status + " " + line.input;
    if (line.status == "done") {
        char figures[96];
        std::snprintf(figures, sizeof figures, " (%lld frames, %.1f s)",
                      static_cast<long long>(line.frames), line.seconds);
        text += figures;
    } else if (!line.error.empty()) {
        text += ": " + line.error;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

int RunBatch(const BatchOptions &options) {
    try {
        const std::vector<BatchFile> files =
            ReadBatchList(options.list, {options.outDir, options.hidden});
        std::error_code error;
        fs::create_directories(options.outDir, error);
        if (error || !fs::is_directory(options.outDir)) {
            throw ToolError(kExitUnwritableOutput, "cannot make the folder " + options.outDir);
        }
        // A file that would write a file an earlier file of the list writes (an output, a
        // mask, stats or a record), or one of the batch's own, is not taken: over the whole
        // list, so every task sees the same.
        std::set<std::string> written{LockFilePath(options.outDir)};
        for (int index = 0; index < options.shard.count; ++index) {
            written.insert(
                (fs::path(options.outDir) / ManifestName(index, options.shard.count)).string());
        }
        std::vector<BatchFile> taken;
        std::map<size_t, std::string> clashing; // the place in taken, the file written twice
        for (size_t place = 0; place < files.size(); ++place) {
            const std::vector<std::string> paths = Written(PathsFor(options, files[place]));
            std::string clash;
            for (const std::string &path : paths) {
                if (written.count(path) != 0) {
                    clash = path;
                    break;
                }
            }
            if (clash.empty()) {
                written.insert(paths.begin(), paths.end());
            }
            if (options.shard.Takes(place)) {
                if (!clash.empty()) {
                    clashing[taken.size()] = clash;
                }
                taken.push_back(files[place]);
            }
        }
        Manifest manifest(options.outDir, options.shard.index, options.shard.count);
        RunLine run;
        run.listFiles = int64_t(files.size());
        run.shardIndex = options.shard.index;
        run.shardCount = options.shard.count;
        run.shardFiles = int64_t(taken.size());
        run.startedAt = int64_t(std::time(nullptr));
        manifest.Append(run);
        Task task(options, &manifest);
        Progress bar(int64_t(taken.size()), !options.file.quiet, "files");
        bool anyFailed = false;
        for (size_t i = 0; i < taken.size(); ++i) {
            ManifestLine line;
            const std::string output =
                OutputPathFor(options.outDir, taken[i].relative, options.extension);
            const auto clash = clashing.find(i);
            if (clash != clashing.end()) {
                line.input = taken[i].input;
                line.output = output;
                line.status = "failed";
                line.exitCode = kExitUnwritableOutput;
                line.error = "another input of the list writes " + clash->second + " too";
            } else {
                line = task.Clean(taken[i]);
            }
            manifest.Append(line);
            Tell(line, i + 1, taken.size(), options.file.quiet);
            if (line.status == "stopped") {
                return line.exitCode;
            }
            anyFailed = anyFailed || line.status == "failed";
            bar.FrameDone();
            ThrowIfStopped();
        }
        bar.Finish();
        return anyFailed ? kExitFailed : kExitSuccess;
    } catch (const ToolError &error) {
        ErrorLine(error.what());
        return StopSignal() != 0 ? SignalStatus(StopSignal()) : error.exitCode();
    }
}

} // namespace torvane::video_tool::batch
