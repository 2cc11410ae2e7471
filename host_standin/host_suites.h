#pragma once
// The suite table of our host: its memory, window and frame functions, unadorned. A
// caller that wants to watch the module's calls builds its own table around these.
#include "module/interface/host_interface.h"

namespace torvane::host_standin {

HostSuites *StandardHostSuites();

} // namespace torvane::host_standin
