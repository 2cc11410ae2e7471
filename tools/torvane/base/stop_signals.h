#pragma once
// SIGHUP, SIGINT and SIGTERM ask the run to stop: the work loops look at StopSignal() between
// steps, and FFmpeg's blocking I/O through StopInterrupt, so a run ends within a second.
// A second one ends torvane at once, with what sudden_exit.h says undone first.
#include <csignal>

extern "C" {
#include <libavformat/avio.h>
}

namespace torvane::video_tool {

void InstallStopSignals();

// The signal that asked to stop, or 0.
int StopSignal();

// Throws ToolError with the signal's status (SignalStatus) once one has arrived.
void ThrowIfStopped();

// For AVFormatContext::interrupt_callback.
extern const AVIOInterruptCB kStopInterrupt;

} // namespace torvane::video_tool
