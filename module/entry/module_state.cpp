/*
 * Holds the process-wide values and fills them at start-up; the processor is asked before the pass
 * is chosen, which depends on the answer.
 */
#include "module_state.h"

#include "frame_pass_choice.h"
#include "processor_check.h"
#include "settings_store.h"

HINSTANCE g_moduleInstance = nullptr;
int32_t g_hasMmx = 0;
FramePass g_framePass = FilterFramePortable;

void StartModule(HINSTANCE instance, uint32_t allowedPasses) {
    g_moduleInstance = instance;
    g_settingsLoaded = 0;
    g_hasMmx = 0;
    DetectMmx(&g_hasMmx);
    g_framePass = ChooseFramePass(g_hasMmx != 0, allowedPasses);
}
