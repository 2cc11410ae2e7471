#include "module_state.h"

HINSTANCE g_moduleInstance = nullptr;
int32_t g_hasMmx = 0;
