#pragma once
// Host-owned memory blocks reached through handles (pointer to pointer), as the
// editor hands them out.
#include "module/interface/host_interface.h"

namespace torvane::host_standin {

HostHandle NewHostHandle(int32_t size); // zero-filled block; nullptr for a negative size
void DeleteHostHandle(HostHandle handle);

// The memory suite's functions as the module calls them.
HostHandle __cdecl HostAllocateHandle(int32_t size);
void __cdecl HostReleaseHandle(HostHandle handle);

} // namespace torvane::host_standin
