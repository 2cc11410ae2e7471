#include "dialog_session.h"

#include "module/settings/setup_dialog.h"
#include "module/settings/setup_dialog_ids.h"

#include <commctrl.h>

#include <memory>

namespace {

constexpr UINT kTickMs = 15;
constexpr int kSliderIds[3] = {VT_IDC_RED_SLIDER, VT_IDC_GREEN_SLIDER, VT_IDC_BLUE_SLIDER};
constexpr int kValueLabelIds[3] = {VT_IDC_RED_VALUE, VT_IDC_GREEN_VALUE, VT_IDC_BLUE_VALUE};

struct ActiveSession {
    DialogSession *session = nullptr;
    DWORD startTick = 0;
    DWORD deadlineMs = 0;
    HWND dialog = nullptr;
    size_t nextStep = 0;
    bool closing = false;
};

ActiveSession g_active;

BOOL CALLBACK FindDialogWindow(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindPendingPaint(HWND child, LPARAM pending) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool *>(pending) = true;
        return FALSE;
    }
    return TRUE;
}

bool HasPainted(HWND dialog) {
    if (!IsWindowVisible(dialog) || GetUpdateRect(dialog, nullptr, FALSE)) {
        return false;
    }
    bool pending = false;
    EnumChildWindows(dialog, FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    return !pending;
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    ActiveSession &active = g_active;
    if (active.session == nullptr) {
        return;
    }
    if (active.dialog == nullptr) {
        EnumThreadWindows(GetCurrentThreadId(), FindDialogWindow,
                          reinterpret_cast<LPARAM>(&active.dialog));
    }
    const bool overdue = GetTickCount() - active.startTick > active.deadlineMs;
    if (active.dialog == nullptr || !IsWindow(active.dialog)) {
        return;
    }
    // EndDialog hides the dialog; once hidden it is closing and must be left alone.
    if (active.closing || !IsWindowVisible(active.dialog)) {
        return;
    }
    if (overdue) {
        active.session->closedBySession = true;
        active.closing = true;
        EndDialog(active.dialog, kClosedBySession);
        return;
    }
    if (!HasPainted(active.dialog)) {
        return;
    }
    active.session->everPainted = true;
    if (active.nextStep < active.session->steps.size()) {
        if (active.session->steps[active.nextStep](active.dialog, *active.session)) {
            ++active.nextStep;
        }
    }
}

} // namespace

void RunSetupDialog(DialogSession &session, DWORD deadlineMs) {
    g_active = ActiveSession{};
    g_active.session = &session;
    g_active.startTick = GetTickCount();
    g_active.deadlineMs = deadlineMs;
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, OnTick);
    session.result = DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kSetupDialogTemplateId), nullptr,
        SetupDialogProc, reinterpret_cast<LPARAM>(session.block->Handle()));
    KillTimer(nullptr, timer);
    g_active = ActiveSession{};
}

DialogSnapshot Snapshot(HWND dialog, HostSettingsBlock &block) {
    DialogSnapshot shot;
    shot.record = block.Bytes();
    for (int i = 0; i < 3; ++i) {
        const HWND slider = GetDlgItem(dialog, kSliderIds[i]);
        shot.sliderPosition[i] = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
        shot.sliderRangeMin[i] = int(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
        shot.sliderRangeMax[i] = int(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
        shot.sliderThumbLength[i] = int(SendMessageA(slider, TBM_GETTHUMBLENGTH, 0, 0));
        shot.sliderTicCount[i] = int(SendMessageA(slider, TBM_GETNUMTICS, 0, 0));
        char text[32] = {};
        GetDlgItemTextA(dialog, kValueLabelIds[i], text, sizeof text);
        shot.valueLabel[i] = text;
    }
    shot.focusId = GetDlgCtrlID(GetFocus());
    char line[256] = {};
    GetDlgItemTextA(dialog, VT_IDC_WEB_PAGE_LINE, line, sizeof line);
    shot.webPageLine = line;
    shot.webPageLineFont = reinterpret_cast<HFONT>(
        SendDlgItemMessageA(dialog, VT_IDC_WEB_PAGE_LINE, WM_GETFONT, 0, 0));
    shot.webPageLineFontType = GetObjectType(shot.webPageLineFont);
    GetObjectA(shot.webPageLineFont, sizeof shot.webPageLineLogFont, &shot.webPageLineLogFont);
    const HWND lineControl = GetDlgItem(dialog, VT_IDC_WEB_PAGE_LINE);
    RECT client = {};
    GetClientRect(lineControl, &client);
    shot.webPageLineClientWidth = int(client.right - client.left);
    HDC dc = GetDC(lineControl);
    const HGDIOBJ previous = SelectObject(dc, shot.webPageLineFont);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, line, lstrlenA(line), &extent);
    shot.webPageLineTextWidth = int(extent.cx);
    SelectObject(dc, previous);
    ReleaseDC(lineControl, dc);
    return shot;
}

DialogStep MoveSlider(int sliderId, int position) {
    return [=](HWND dialog, DialogSession &) {
        SendDlgItemMessageA(dialog, sliderId, TBM_SETPOS, TRUE, position);
        return true;
    };
}

DialogStep ClickButton(int buttonId) {
    return [=](HWND dialog, DialogSession &) {
        SendDlgItemMessageA(dialog, buttonId, BM_CLICK, 0, 0);
        return true;
    };
}

DialogStep PressKey(UINT virtualKey) {
    return [=](HWND, DialogSession &) {
        const HWND focus = GetFocus();
        const LPARAM scan = LPARAM(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
        PostMessageA(focus, WM_KEYDOWN, virtualKey, scan | 1);
        PostMessageA(focus, WM_KEYUP, virtualKey, scan | 1 | (LPARAM(3) << 30));
        return true;
    };
}

DialogStep FocusControl(int controlId) {
    return [=](HWND dialog, DialogSession &) {
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, controlId)),
                     TRUE);
        return true;
    };
}

DialogStep ClickCloseBox() {
    return [](HWND dialog, DialogSession &) {
        SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    };
}

DialogStep TakeSnapshot() {
    return [](HWND dialog, DialogSession &session) {
        session.snapshots.push_back(Snapshot(dialog, *session.block));
        return true;
    };
}

DialogStep MoveBlock(const uint8_t **retired) {
    return [=](HWND, DialogSession &session) {
        *retired = session.block->Move();
        return true;
    };
}

DialogStep Pause(DWORD milliseconds) {
    auto started = std::make_shared<DWORD>(0);
    return [=](HWND, DialogSession &) {
        if (*started == 0) {
            *started = GetTickCount() | 1;
        }
        return GetTickCount() - *started >= milliseconds;
    };
}

DialogStep Custom(std::function<void(HWND)> action) {
    return [=](HWND dialog, DialogSession &) {
        action(dialog);
        return true;
    };
}
