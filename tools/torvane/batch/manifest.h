#pragma once
// A task's manifest: one JSON line per file, appended to manifest-I-of-N.jsonl in OUTDIR.
// A file's line "started" comes as its work begins, and one of "done", "skipped", "failed"
// or "stopped" as it ends; a task killed outright leaves the started line alone.
#include <cstdint>
#include <cstdio>
#include <string>

namespace torvane::video_tool::batch {

struct ManifestLine {
    std::string input, output;
    std::string status; // started, done, skipped, failed or stopped
    int exitCode = 0;
    int64_t frames = 0;
    double replacedShare = 0; // of the samples filtered
    double seconds = 0;
    std::string error; // the error line of a failed or stopped file
};

// The manifest's name for task index of count.
std::string ManifestName(int index, int count);

class Manifest {
  public:
    // Throws ToolError (kExitUnwritableOutput) when the file cannot be opened for appending.
    Manifest(const std::string &outDir, int index, int count);
    ~Manifest();
    Manifest(const Manifest &) = delete;
    Manifest &operator=(const Manifest &) = delete;

    // Appends the line and flushes it to the file; throws ToolError (kExitUnwritableOutput).
    void Append(const ManifestLine &line);

  private:
    std::string path_;
    std::FILE *file_;
};

// A manifest line read back; false for a line that is not one.
bool ParseManifestLine(const std::string &text, ManifestLine *line);

} // namespace torvane::video_tool::batch
