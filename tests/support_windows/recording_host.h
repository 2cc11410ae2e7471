#pragma once
// A suite table for tests that wraps our host's own functions: it logs every call the
// module makes into the host, in order, counts the handles handed out through it, and
// can play a host that is out of memory.
#include "module/interface/host_interface.h"

#include <cstdint>
#include <vector>

enum class HostCall { AllocateHandle, ReleaseHandle, MainWindow, FramePixels, FrameBounds, FrameRowBytes };

struct LoggedHostCall {
    HostCall call;
    uintptr_t argument; // size, handle or frame; 0 for MainWindow
};

HostSuites *RecordingHostSuites();

const std::vector<LoggedHostCall> &HostCallLog();
void ClearHostCallLog();

// Handles allocated through the recording suite and not yet released through it.
int32_t LiveHostHandles();

// When set, AllocateHandle answers nullptr.
void SetHostAllocationFails(bool fails);
