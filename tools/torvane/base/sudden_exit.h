#pragma once
// What a second stop signal undoes when it ends torvane at once, without waiting for the
// run to unwind: the files written under a temporary name and not yet in place are
// removed, and the child processes still running get SIGTERM. Each is watched while an
// object below lives; UndoForSuddenExit, safe in a signal handler, does the rest.
#include <string>
#include <sys/types.h>

namespace torvane::video_tool {

// A file removed on a sudden exit while watched.
class RemovedOnSuddenExit {
  public:
    RemovedOnSuddenExit() = default;
    ~RemovedOnSuddenExit() { Forget(); }
    RemovedOnSuddenExit(const RemovedOnSuddenExit &) = delete;
    RemovedOnSuddenExit &operator=(const RemovedOnSuddenExit &) = delete;

    // From now on. Best effort: with every slot taken, or a path longer than a path can
    // be, the file is left as after a crash (its name says whose it is).
    void Watch(const std::string &path);
    // Once the file is gone or in place.
    void Forget();

  private:
    int slot_ = -1;
};

// A child process sent SIGTERM on a sudden exit while watched.
class StoppedOnSuddenExit {
  public:
    StoppedOnSuddenExit() = default;
    ~StoppedOnSuddenExit() { Forget(); }
    StoppedOnSuddenExit(const StoppedOnSuddenExit &) = delete;
    StoppedOnSuddenExit &operator=(const StoppedOnSuddenExit &) = delete;

    void Watch(pid_t child);
    // Once the child has been reaped, before its id can be another process's.
    void Forget();

  private:
    int slot_ = -1;
};

// Removes the watched files and signals the watched children. Async-signal-safe.
void UndoForSuddenExit();

} // namespace torvane::video_tool
