#include "host_suites.h"

#include "frames.h"
#include "handles.h"
#include "main_window.h"

namespace torvane::host_standin {

namespace {

HostMemorySuite g_memorySuite = {{}, HostAllocateHandle, {}, HostReleaseHandle};
HostWindowSuite g_windowSuite = {nullptr, HostMainWindowEntry};
HostFrameSuite g_frameSuite = {HostFramePixels, HostFrameBounds, HostFrameRowBytes};
HostSuites g_suites = {nullptr, &g_memorySuite, &g_windowSuite, &g_frameSuite};

} // namespace

HostSuites *StandardHostSuites() {
    return &g_suites;
}

} // namespace torvane::host_standin
