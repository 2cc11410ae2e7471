#include "batch_run.h"

#include "batch_list.h"
#include "input_record.h"
#include "manifest.h"
#include "run/exit_status.h"
#include "run/messages.h"
#include "run/progress.h"
#include "run/stop_signals.h"
#include "run/tool_error.h"
#include "run/transcode.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string &path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

class Task {
  public:
    Task(const BatchOptions &options, Manifest *manifest)
        : options_(options), manifest_(manifest) {}

    // Cleans one file unless its output is already made from it; returns its manifest line.
    ManifestLine Clean(const BatchFile &file);

  private:
    ManifestLine Made(ManifestLine line, const std::string &record, const ToolOptions &job);

    const BatchOptions &options_;
    Manifest *manifest_;
};

ManifestLine Task::Clean(const BatchFile &file) {
    ManifestLine line;
    line.input = file.input;
    line.output = OutputPathFor(options_.outDir, file.relative, options_.extension);
    ToolOptions job = options_.file;
    job.input = line.input;
    job.output = line.output;
    job.quiet = true; // the batch's own bar runs over the files
    if (options_.mask) {
        job.maskPath = BesideOutput(line.output, "mask", options_.extension);
    }
    if (options_.stats) {
        job.statsPath = BesideOutput(line.output, "stats", "jsonl");
    }
    std::string record;
    try {
        record = MakeRecord(file.input, job, options_.mask, options_.stats);
    } catch (const ToolError &error) {
        line.status = "failed";
        line.exitCode = error.exitCode();
        line.error = error.what();
        return line;
    }
    if (Exists(line.output) && (job.maskPath.empty() || Exists(job.maskPath)) &&
        (job.statsPath.empty() || Exists(job.statsPath)) && ReadRecord(line.output) == record) {
        line.status = "skipped";
        return line;
    }
    return Made(line, record, job);
}

ManifestLine Task::Made(ManifestLine line, const std::string &record, const ToolOptions &job) {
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
        WriteRecord(line.output, record);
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
    if (quiet && line.status != "failed") {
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
        // A file whose output an earlier file of the list has is not taken: over the whole
        // list, so every task sees the same.
        std::vector<BatchFile> taken;
        std::set<std::string> outputs;
        std::set<size_t> clashing;
        for (size_t place = 0; place < files.size(); ++place) {
            const std::string output =
                OutputPathFor(options.outDir, files[place].relative, options.extension);
            if (!outputs.insert(output).second && options.shard.Takes(place)) {
                clashing.insert(taken.size());
            }
            if (options.shard.Takes(place)) {
                taken.push_back(files[place]);
            }
        }
        Manifest manifest(options.outDir, options.shard.index, options.shard.count);
        Task task(options, &manifest);
        Progress bar(int64_t(taken.size()), !options.file.quiet, "files");
        bool anyFailed = false;
        for (size_t i = 0; i < taken.size(); ++i) {
            ManifestLine line;
            const std::string output =
                OutputPathFor(options.outDir, taken[i].relative, options.extension);
            if (clashing.count(i) != 0) {
                line.input = taken[i].input;
                line.output = output;
                line.status = "failed";
                line.exitCode = kExitUnwritableOutput;
                line.error = "another input of the list has the same output " + output;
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
