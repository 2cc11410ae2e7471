#pragma once
// Host-owned memory blocks reached through handles (pointer to pointer), as the
// editor hands them out.
#include "host_interface.h"

HostHandle NewHostHandle(int32_t size); // zero-filled block; nullptr for a negative size
void DeleteHostHandle(HostHandle handle);
int32_t LiveHostHandles(); // handles made and not yet deleted

// When set, AllocateHandle answers nullptr (a host out of memory).
void SetHostAllocationFails(bool fails);

// The memory suite's functions as the module calls them; they log each call.
HostHandle __cdecl HostAllocateHandle(int32_t size);
void __cdecl HostReleaseHandle(HostHandle handle);
