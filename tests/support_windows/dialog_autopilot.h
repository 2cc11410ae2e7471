#pragma once
// Drives a modal dialog from inside its own message loop: a thread timer waits for the
// first dialog this thread shows, makes it paint, then runs the test's action. Bounded:
// after the timeout any dialog still open is cancelled, so a test can never hang.
#include <windows.h>

using DialogAction = void (*)(HWND dialog, void *context);

void ArmDialogAutopilot(DialogAction action, void *context, DWORD timeoutMs = 10000);

// Whether the action ran (false after a timeout or when no dialog appeared).
bool DialogAutopilotRan();

// Stops the timer if the dialog never appeared (e.g. DialogBoxParam failed).
void DisarmDialogAutopilot();

// Paints the dialog and its children now, so that sliders have reported their positions.
void PaintDialogNow(HWND dialog);
