#include "handles.h"

#include "call_log.h"

#include <cstdlib>

namespace {
int32_t g_live = 0;
bool g_allocationFails = false;
} // namespace

HostHandle NewHostHandle(int32_t size) {
    if (size < 0) {
        return nullptr;
    }
    // One spare byte, so that even a block of size 0 is a real, distinct allocation.
    char *block = static_cast<char *>(std::calloc(1, size_t(size) + 1));
    HostHandle handle = static_cast<HostHandle>(std::malloc(sizeof(char *)));
    if (block == nullptr || handle == nullptr) {
        std::free(block);
        std::free(handle);
        return nullptr;
    }
    *handle = block;
    ++g_live;
    return handle;
}

void DeleteHostHandle(HostHandle handle) {
    if (handle == nullptr) {
        return;
    }
    std::free(*handle);
    std::free(handle);
    --g_live;
}

int32_t LiveHostHandles() {
    return g_live;
}

void SetHostAllocationFails(bool fails) {
    g_allocationFails = fails;
}

HostHandle __cdecl HostAllocateHandle(int32_t size) {
    LogHostCall(HostCall::AllocateHandle, uintptr_t(size));
    return g_allocationFails ? nullptr : NewHostHandle(size);
}

void __cdecl HostReleaseHandle(HostHandle handle) {
    LogHostCall(HostCall::ReleaseHandle, reinterpret_cast<uintptr_t>(handle));
    DeleteHostHandle(handle);
}
