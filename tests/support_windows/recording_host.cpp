#include "recording_host.h"

#include "host_standin/frames.h"
#include "host_standin/handles.h"
#include "host_standin/main_window.h"

using namespace torvane::host_standin;

namespace {

std::vector<LoggedHostCall> g_log;
int32_t g_live = 0;
bool g_allocationFails = false;

void Log(HostCall call, uintptr_t argument) {
    g_log.push_back({call, argument});
}

HostHandle __cdecl AllocateHandle(int32_t size) {
    Log(HostCall::AllocateHandle, uintptr_t(size));
    if (g_allocationFails) {
        return nullptr;
    }
    HostHandle handle = HostAllocateHandle(size);
    g_live += handle != nullptr ? 1 : 0;
    return handle;
}

void __cdecl ReleaseHandle(HostHandle handle) {
    Log(HostCall::ReleaseHandle, reinterpret_cast<uintptr_t>(handle));
    g_live -= handle != nullptr ? 1 : 0;
    HostReleaseHandle(handle);
}

HWND __cdecl MainWindow() {
    Log(HostCall::MainWindow, 0);
    return HostMainWindowEntry();
}

void *__cdecl FramePixels(HostFrameRef frame) {
    Log(HostCall::FramePixels, reinterpret_cast<uintptr_t>(frame));
    return HostFramePixels(frame);
}

void __cdecl FrameBounds(HostFrameRef frame, BoundsRect *bounds) {
    Log(HostCall::FrameBounds, reinterpret_cast<uintptr_t>(frame));
    HostFrameBounds(frame, bounds);
}

int32_t __cdecl FrameRowBytes(HostFrameRef frame) {
    Log(HostCall::FrameRowBytes, reinterpret_cast<uintptr_t>(frame));
    return HostFrameRowBytes(frame);
}

HostMemorySuite g_memorySuite = {{}, AllocateHandle, {}, ReleaseHandle};
HostWindowSuite g_windowSuite = {nullptr, MainWindow};
HostFrameSuite g_frameSuite = {FramePixels, FrameBounds, FrameRowBytes};
HostSuites g_suites = {nullptr, &g_memorySuite, &g_windowSuite, &g_frameSuite};

} // namespace

HostSuites *RecordingHostSuites() {
    return &g_suites;
}

const std::vector<LoggedHostCall> &HostCallLog() {
    return g_log;
}

void ClearHostCallLog() {
    g_log.clear();
}

int32_t LiveHostHandles() {
    return g_live;
}

void SetHostAllocationFails(bool fails) {
    g_allocationFails = fails;
}
