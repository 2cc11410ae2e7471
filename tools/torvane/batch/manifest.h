#pragma once
// A task's manifest: one JSON line per file, appended to manifest-I-of-N.jsonl in OUTDIR.
// A file's line "started" comes as its work begins, and one of "done", "skipped", "held"
// (another task is making it), "failed" or "stopped" as it ends; a task killed outright
// leaves the started line alone. Each run of a task first appends a line of its own that
// says how many files the list has and how many of them the task takes, so the report
// knows what was never started.
#include <cstdint>
#include <cstdio>
#include <string>

namespace torvane::video_tool::batch {

struct ManifestLine {
    std::string input, output;
    std::string status; // started, done, skipped, held, failed or stopped
    int exitCode = 0;
    int64_t frames = 0;
    double replacedShare = 0; // of the samples filtered
    double seconds = 0;
    std::string error; // the error line of a failed or stopped file
};

// The line a task's run begins with.
struct RunLine {
    int64_t listFiles = 0; // the files of the whole list
    int shardIndex = 0, shardCount = 1;
    int64_t shardFiles = 0; // the files this task takes
    int64_t startedAt = 0;  // seconds since 1970
};

// The manifest's name for task index of count.
std::string ManifestName(int index, int count);

// Reads a manifest's name back into index and count; false for any other name.
bool ParseManifestName(const std::string &name, int *index, int *count);

class Manifest {
  public:
    // Throws ToolError (kExitUnwritableOutput) when the file cannot be opened for appending.
    Manifest(const std::string &outDir, int index, int count);
    ~Manifest();
    Manifest(const Manifest &) = delete;
    Manifest &operator=(const Manifest &) = delete;

    // Append the line and flush it to the file; throw ToolError (kExitUnwritableOutput).
    void Append(const ManifestLine &line);
    void Append(const RunLine &line);

  private:
    void Write(const std::string &text);

    std::string path_;
    std::FILE *file_;
};

// A manifest line read back; false for a line that is not one.
bool ParseManifestLine(const std::string &text, ManifestLine *line);
bool ParseRunLine(const std::string &text, RunLine *line);

} // namespace torvane::video_tool::batch
