#pragma once
// A child program started with fork and exec from an argument list (never through a
// shell), its standard input and output as pipes of ours, ended by its process id.
#include "base/sudden_exit.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace torvane::video_tool {

class ChildProcess {
  public:
    // environment: extra NAME=VALUE entries over ours. With pipes, the child's standard
    // input and output are pipes (non-blocking on our side); without, its output and
    // errors go nowhere (for tools whose chatter tells the user nothing). Throws ToolError
    // (kExitModuleEngine) when the program cannot be started.
    ChildProcess(const std::vector<std::string> &arguments,
                 const std::vector<std::string> &environment, bool pipes);
    // Ends a child still running (Stop).
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    int inputFd() const { return inputFd_; }
    int outputFd() const { return outputFd_; }
    void CloseInput();

    // The exit status (SignalStatus when a signal ended it), or nothing when the child
    // is still running after timeoutMs. Returns early on a stop signal.
    std::optional<int> Wait(int timeoutMs);
    // SIGTERM, then SIGKILL when it has not ended within a second; reaps it.
    void Stop();

  private:
    void Reaped(int rawStatus);

    pid_t pid_ = -1;
    int inputFd_ = -1, outputFd_ = -1;
    std::optional<int> status_;
    StoppedOnSuddenExit stoppedOnSuddenExit_; // until reaped
};

} // namespace torvane::video_tool
