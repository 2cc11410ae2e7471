#include "stop_signals.h"

#include "exit_status.h"
#include "tool_error.h"

#include <cstring>

namespace torvane::video_tool {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void NoteStopSignal(int signal) {
    if (gStopSignal == 0) {
        gStopSignal = signal;
    }
}

int StopRequested(void *) {
    return gStopSignal != 0 ? 1 : 0;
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
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A child that ends early shows as a failed write, not as the end of torvane.
    std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() {
    return gStopSignal;
}

void ThrowIfStopped() {
    const int signal = gStopSignal;
    if (signal != 0) {
        const int status = SignalStatus(signal);
        throw ToolError(status, FindExitStatus(status)->name);
    }
}

} // namespace torvane::video_tool
