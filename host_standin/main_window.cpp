#include "main_window.h"

#include <commctrl.h>

namespace torvane::host_standin {

namespace {

HWND g_mainWindow = nullptr;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

bool RegisterHostControls() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
}

HWND HostMainWindow() {
    if (g_mainWindow == nullptr) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MainWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VideoTorvaneHostWindow";
        RegisterClassA(&windowClass);
        g_mainWindow = CreateWindowExA(0, windowClass.lpszClassName, "Video Torvane host",
                                       WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                                       nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    return g_mainWindow;
}

HWND __cdecl HostMainWindowEntry() {
    return HostMainWindow();
}

} // namespace torvane::host_standin
