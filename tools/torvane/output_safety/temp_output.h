#pragma once
// A file written under a temporary name beside its final one (same folder, so the rename
// is atomic), renamed only when the run succeeds and removed otherwise, even when a second
// stop signal ends torvane at once. Standard output ("-") and special files are written
// into as they are, with nothing to rename or remove (see output_place.h).
//
// The temporary is named ".NAME.torvane-XXXXXX.tmp" (NAME shortened to keep it within the
// folder's name limit) and held under an flock while it lives. A run that was killed
// outright leaves its temporary unlocked; a later run removes such leftovers from the
// folder it writes into. The lock, not a process id in the name, tells a live run's file:
// an id can be reused by another process, a lock ends with its holder.
#include "base/sudden_exit.h"
#include "output_place.h"

#include <string>

namespace torvane::video_tool {

class TempOutput {
  public:
    // Throws ToolError (kExitUnwritableOutput) when the folder cannot take a file.
    explicit TempOutput(const std::string &given);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    // The file to write: the temporary, or the special file itself, or "-".
    const std::string &path() const { return tempPath_; }
    const OutputPlace &place() const { return place_; }
    // Throws ToolError (kExitUnwritableOutput) when the rename fails.
    void Commit();

  private:
    OutputPlace place_;
    std::string finalPath_;
    std::string tempPath_;
    int lockedFd_ = -1; // open, and flocked, until removed or renamed
    bool committed_ = false;
    RemovedOnSuddenExit removedOnSuddenExit_; // until removed or renamed
};

} // namespace torvane::video_tool
