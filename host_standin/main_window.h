#pragma once
// The host's main window, which owns the filter's setup dialog, and the common
// controls a host registers before any filter opens a dialog.
#include <windows.h>

namespace torvane::host_standin {

// Registers the trackbar class, as the editor does at start-up.
bool RegisterHostControls();

// Created on first use; hidden unless shown by the caller.
HWND HostMainWindow();

// The window suite's function as the module calls it.
HWND __cdecl HostMainWindowEntry();

} // namespace torvane::host_standin
