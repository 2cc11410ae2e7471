#include "setup_dialog.h"

#include "settings_store.h"
#include "setup_dialog_ids.h"
#include "threshold_sliders.h"
#include "web_page_line.h"
#include "web_page_line_font.h"

#include <commctrl.h>

#include <cstdint>

static_assert(DWLP_USER == 8, "the settings handle lives in the dialog's DWL_USER slot");
static_assert(kSetupDialogTemplateId == VT_SETUP_DIALOG, "one template id");

namespace {

// Never cached: the host may move the block, so every access goes through the handle.
NoiseSettingsHandle SettingsOf(HWND dialog) {
    return reinterpret_cast<NoiseSettingsHandle>(GetWindowLongPtrA(dialog, DWLP_USER));
}

LRESULT SliderPosition(HWND dialog, int sliderId) {
    return SendDlgItemMessageA(dialog, sliderId, TBM_GETPOS, 0, 0);
}

void OnInitDialog(HWND dialog, LPARAM settingsHandle) {
    SetWindowLongPtrA(dialog, DWLP_USER, settingsHandle);
    for (const ThresholdSlider &slider : kThresholdSliders) {
        const uint8_t opening = (*SettingsOf(dialog))->*slider.threshold;
        InitThresholdSlider(dialog, slider.sliderId, kSliderTickFrequency, kSliderMinimum,
                            kSliderMaximum, opening);
        (*SettingsOf(dialog))->*slider.saved = opening;
    }
    const HFONT font = CreateWebPageLineFont();
    SendDlgItemMessageA(dialog, VT_IDC_WEB_PAGE_LINE, WM_SETFONT, reinterpret_cast<WPARAM>(font),
                        TRUE);
    SendDlgItemMessageA(dialog, VT_IDC_WEB_PAGE_LINE, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(kWebPageLine));
}

// Sliders report whenever they paint and when the thumb is let go; label and record follow.
void OnNotify(HWND dialog, WPARAM controlId) {
    for (const ThresholdSlider &slider : kThresholdSliders) {
        if (controlId == WPARAM(slider.sliderId)) {
            const LRESULT position = SliderPosition(dialog, slider.sliderId);
            SetDlgItemInt(dialog, slider.valueLabelId, UINT(position), FALSE);
            (*SettingsOf(dialog))->*slider.threshold = uint8_t(position);
        }
    }
}

void ConfirmThresholds(HWND dialog) {
    for (const ThresholdSlider &slider : kThresholdSliders) {
        (*SettingsOf(dialog))->*slider.threshold = uint8_t(SliderPosition(dialog, slider.sliderId));
    }
    StoreThresholds(*SettingsOf(dialog));
    EndDialog(dialog, 0);
}

// EndDialog only marks the dialog for closing, so the restore still lands before the
// host gets control back.
void CancelThresholds(HWND dialog) {
    EndDialog(dialog, 1);
    for (const ThresholdSlider &slider : kThresholdSliders) {
        (*SettingsOf(dialog))->*slider.threshold = (*SettingsOf(dialog))->*slider.saved;
    }
}

void ResetSliders(HWND dialog) {
    for (const ThresholdSlider &slider : kThresholdSliders) {
        SendDlgItemMessageA(dialog, slider.sliderId, TBM_SETPOS, TRUE, slider.resetPosition);
    }
}

// The dialog's own WM_DESTROY comes before its controls go, and it is hidden by then:
// take the font off the line first so the control never holds a deleted font.
void ReleaseWebPageLineFont(HWND dialog) {
    const HWND line = GetDlgItem(dialog, VT_IDC_WEB_PAGE_LINE);
    if (line == nullptr) {
        return; // creation failed before the line existed
    }
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0));
    SendMessageA(line, WM_SETFONT, 0, FALSE);
    if (font != nullptr) {
        DeleteObject(font);
    }
}

} // namespace

void InitThresholdSlider(HWND dialog, int controlId, int tickFrequency, int minimum, int maximum,
                         int position) {
    SendDlgItemMessageA(dialog, controlId, TBM_SETTHUMBLENGTH, kSliderThumbLength, 0);
    SendDlgItemMessageA(dialog, controlId, TBM_SETTICFREQ, WPARAM(tickFrequency), 0);
    SendDlgItemMessageA(dialog, controlId, TBM_SETRANGE, FALSE, MAKELPARAM(minimum, maximum));
    SendDlgItemMessageA(dialog, controlId, TBM_SETPOS, TRUE, LPARAM(int16_t(position)));
}

// The host's thread may give us a stack aligned to 4 bytes only.
__attribute__((force_align_arg_pointer)) INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message,
                                                                          WPARAM wParam,
                                                                          LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog, lParam);
        return TRUE;
    case WM_NOTIFY:
        OnNotify(dialog, wParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            ConfirmThresholds(dialog);
            return TRUE;
        case IDCANCEL:
            CancelThresholds(dialog);
            return TRUE;
        case VT_IDC_RESET:
            ResetSliders(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        ReleaseWebPageLineFont(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}
