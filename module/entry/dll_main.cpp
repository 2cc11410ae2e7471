// Module start-up. The module links without the compiler's start-up files, whose runtime
// routines are built for later processors than ours: the loader enters here directly.
// Nothing of ours needs the C runtime set up first (no static constructors, no atexit).
#include "frame_pass_choice.h"
#include "module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        StartModule(instance, kEveryPassAllowed);
    }
    return TRUE;
}

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return DllMain(instance, reason, reserved);
}
