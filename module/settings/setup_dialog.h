#pragma once
// The modal setup dialog: three sliders editing one settings record in place.
#include <windows.h>

constexpr int kSetupDialogTemplateId = 1;

// Handed to DialogBoxParamA with the settings handle as the initialisation value.
INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Thumb length, tick frequency, range, then position: the range must be set before the
// position, which the trackbar clamps to its current range.
void InitThresholdSlider(HWND dialog, int controlId, int tickFrequency, int minimum, int maximum,
                         int position);
