#pragma once
// frei0r's C header, with C linkage for the entry points this plug-in defines.
extern "C" {
#include <frei0r.h>
}
