// Module start-up: remember who we are and which frame pass this processor can run.
#include "module_state.h"
#include "processor_check.h"
#include "settings_store.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_moduleInstance = instance;
        g_settingsLoaded = 0;
        g_hasMmx = 0;
        DetectMmx(&g_hasMmx);
    }
    return TRUE;
}
