#include "dialog_autopilot.h"

namespace {

DialogAction g_action = nullptr;
void *g_context = nullptr;
UINT_PTR g_timer = 0;
DWORD g_deadline = 0;
bool g_ran = false;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND ThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = ThreadDialog();
    if (dialog != nullptr && g_action != nullptr) {
        DisarmDialogAutopilot();
        PaintDialogNow(dialog);
        g_ran = true;
        g_action(dialog, g_context);
        return;
    }
    if (GetTickCount() > g_deadline) {
        DisarmDialogAutopilot();
        if (dialog != nullptr) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }
}

} // namespace

void ArmDialogAutopilot(DialogAction action, void *context, DWORD timeoutMs) {
    g_action = action;
    g_context = context;
    g_ran = false;
    g_deadline = GetTickCount() + timeoutMs;
    g_timer = SetTimer(nullptr, 0, 20, OnTimer);
}

bool DialogAutopilotRan() {
    return g_ran;
}

void DisarmDialogAutopilot() {
    if (g_timer != 0) {
        KillTimer(nullptr, g_timer);
        g_timer = 0;
    }
}

void PaintDialogNow(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
