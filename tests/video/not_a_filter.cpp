// A DLL without the filter entry point, for the host's "not a filter module" case.
#include <windows.h>

extern "C" __declspec(dllexport) int NotTheFilterEntry() {
    return 0;
}
