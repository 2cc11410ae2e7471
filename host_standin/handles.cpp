#include "handles.h"

#include <cstdlib>

namespace torvane::host_standin {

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
    return handle;
}

void DeleteHostHandle(HostHandle handle) {
    if (handle == nullptr) {
        return;
    }
    std::free(*handle);
    std::free(handle);
}

HostHandle __cdecl HostAllocateHandle(int32_t size) {
    return NewHostHandle(size);
}

void __cdecl HostReleaseHandle(HostHandle handle) {
    DeleteHostHandle(handle);
}

} // namespace torvane::host_standin
