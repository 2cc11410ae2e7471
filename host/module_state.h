#pragma once
// The module's process-wide values, set at process attach.
#include <windows.h>

#include <cstdint>

extern HINSTANCE g_moduleInstance; // finds the dialog template among our resources
extern int32_t g_hasMmx;           // chooses the frame pass for every frame

// The exported entry point (also linked statically into tests).
extern "C" int16_t __cdecl xFilter(int32_t selectorSlot, struct HostCallRecord **recordHandle);
