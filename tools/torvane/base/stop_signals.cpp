#include "stop_signals.h"

#include "exit_status.h"
#include "sudden_exit.h"
#include "tool_error.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

// Atomic, not sig_atomic_t: the handler may run on any of the run's threads.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler sets it");

// The first signal asks the run to stop at its next step and clean up; a second one, of
// a user who will not wait for that, ends torvane at once.
extern "C" void NoteStopSignal(int signal) {
    int none = 0;
    if (gStopSignal.compare_exchange_strong(none, signal)) {
        return;
    }
    UndoForSuddenExit();
    const char message[] = "torvane: stopped at once by a second signal\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(SignalStatus(signal));
}

int StopRequested(void *) {
    return gStopSignal.load() != 0 ? 1 : 0;
}

} // namespace

const AVIOInterruptCB kStopInterrupt = {StopRequested, nullptr};

void InstallStopSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns EINTR, and its caller looks at the flag.
    action.sa_flags = 0;
    // A closed terminal or SSH session sends SIGHUP: the run is cleaned up as for the
    // others. Unless it was ignored from the start (nohup), and so stays.
    struct sigaction hangUp;
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A child that ends early shows as a failed write, not as the end of torvane.
    std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() {
    return gStopSignal.load();
}

void ThrowIfStopped() {
    const int signal = gStopSignal.load();
    if (signal != 0) {
        const int status = SignalStatus(signal);
        throw ToolError(status, FindExitStatus(status)->name);
    }
}

} // namespace torvane::video_tool
