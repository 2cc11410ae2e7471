#pragma once
// The module's process-wide values, set at process attach by StartModule.
#include "frame_pass.h"

#include <windows.h>

#include <cstdint>

extern HINSTANCE g_moduleInstance; // finds the dialog template among our resources
extern int32_t g_hasMmx;           // what the processor check reported
extern FramePass g_framePass;      // the pass every frame goes through

// Module start-up: records the instance, clears the flags, asks the processor and stores
// the frame pass chosen among `allowedPasses` (kEveryPassAllowed from DllMain; tests
// narrow it). Runs before the host can call the entry point.
void StartModule(HINSTANCE instance, uint32_t allowedPasses);

// The exported entry point (also linked statically into tests).
extern "C" int16_t __cdecl xFilter(int32_t selectorSlot, struct HostCallRecord **recordHandle);
