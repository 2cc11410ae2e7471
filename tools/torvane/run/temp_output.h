#pragma once
// A file written under a temporary name beside its final one (same folder, so the rename
// is atomic), renamed only when the run succeeds and removed otherwise, even when a second
// stop signal ends torvane at once.
#include "sudden_exit.h"

#include <string>

namespace torvane::video_tool {

class TempOutput {
  public:
    // Throws ToolError (kExitUnwritableOutput) when the folder cannot take a file.
    explicit TempOutput(const std::string &finalPath);
    ~TempOutput();
    TempOutput(const TempOutput &) = delete;
    TempOutput &operator=(const TempOutput &) = delete;

    const std::string &path() const { return tempPath_; }
    // Throws ToolError (kExitUnwritableOutput) when the rename fails.
    void Commit();

  private:
    std::string finalPath_;
    std::string tempPath_;
    bool committed_ = false;
    RemovedOnSuddenExit removedOnSuddenExit_; // until removed or renamed
};

} // namespace torvane::video_tool
