#pragma once
// Runs the real setup dialog modally on a host settings block and drives it from
// inside the dialog's own message loop, as a user would. Each step runs only once
// every window of the dialog has painted (so the sliders have reported); a step that
// is not finished yet is tried again on a later tick. Everything is bounded: if the
// dialog does not close by the deadline the session closes it itself.
#include "host_settings_block.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What the dialog shows and what the record holds at one moment.
struct DialogSnapshot {
    RecordBytes record{};
    int sliderPosition[3] = {}; // red, green, blue
    std::string valueLabel[3];  // red, green, blue
    int sliderRangeMin[3] = {};
    int sliderRangeMax[3] = {};
    int sliderThumbLength[3] = {};
    int sliderTicCount[3] = {};
    int focusId = 0;
    std::string webPageLine;
    int webPageLineTextWidth = 0; // in the line's own font
    int webPageLineClientWidth = 0;
    HFONT webPageLineFont = nullptr;
    DWORD webPageLineFontType = 0;
    LOGFONTA webPageLineLogFont{};
};

struct DialogSession;
// Returns true when done; false to be called again on a later tick.
using DialogStep = std::function<bool(HWND dialog, DialogSession &session)>;

struct DialogSession {
    HostSettingsBlock *block = nullptr;
    std::vector<DialogStep> steps;
    std::vector<DialogSnapshot> snapshots;
    INT_PTR result = 0;
    bool closedBySession = false; // the dialog did not close on its own in time
    bool everPainted = false;
};

// The value DialogBoxParamA returns when the session had to close the dialog.
constexpr INT_PTR kClosedBySession = 0x5E55;

// Opens the dialog from this executable's resources on the block and runs the steps.
void RunSetupDialog(DialogSession &session, DWORD deadlineMs = 15000);

// Step builders.
DialogStep MoveSlider(int sliderId, int position); // TBM_SETPOS with redraw
DialogStep ClickButton(int buttonId);              // BM_CLICK
DialogStep PressKey(UINT virtualKey);              // key down and up at the focus
DialogStep FocusControl(int controlId);            // as tabbing there would
DialogStep ClickCloseBox();                        // WM_SYSCOMMAND SC_CLOSE
DialogStep TakeSnapshot();
DialogStep MoveBlock(const uint8_t **retired); // the host moves the block
DialogStep Pause(DWORD milliseconds);
DialogStep Custom(std::function<void(HWND)> action);

DialogSnapshot Snapshot(HWND dialog, HostSettingsBlock &block);
