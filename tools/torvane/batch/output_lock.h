#pragma once
// Which task of the batches on one OUTDIR is making an output: the task holds a lock on
// it while it checks its record and makes it, and a task that finds the lock held skips
// the file. The locks are byte-range locks (fcntl) in one hidden file of OUTDIR, at a place
// given by a hash of the output's path under OUTDIR: the kernel lets go of them when their
// task ends however it ends, so a killed task never leaves a file locked, and no lock file
// is left per output.
#include <string>

namespace torvane::video_tool::batch {

// The file in OUTDIR the locks are taken in.
std::string LockFilePath(const std::string &outDir);

class OutputLocks {
  public:
    // Best effort: where the file cannot be made or the file system takes no locks, every
    // Hold succeeds.
    explicit OutputLocks(const std::string &outDir);
    ~OutputLocks();
    OutputLocks(const OutputLocks &) = delete;
    OutputLocks &operator=(const OutputLocks &) = delete;

    // Takes the lock of output, letting go of the one held before; false when another task
    // holds it.
    bool Hold(const std::string &output);
    // Lets go of the lock held, if any.
    void Release();

  private:
    std::string outDir_;
    int fd_ = -1;
    long long held_ = -1; // the place locked
};

} // namespace torvane::video_tool::batch
