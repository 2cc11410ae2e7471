#pragma once
// Every call the module makes into our host, in order, so tests can check which host
// functions a selector used.
#include <cstdint>
#include <vector>

enum class HostCall {
    AllocateHandle,
    ReleaseHandle,
    MainWindow,
    FramePixels,
    FrameBounds,
    FrameRowBytes
};

struct LoggedHostCall {
    HostCall call;
    uintptr_t argument; // size, handle or frame; 0 for MainWindow
};

void LogHostCall(HostCall call, uintptr_t argument);
const std::vector<LoggedHostCall> &HostCallLog();
void ClearHostCallLog();
