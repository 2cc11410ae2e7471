#pragma once
// Frames as the host hands them to a filter: pixels, bounds and bytes per row. The
// fields are what the frame suite reports, so tests can set odd values directly.
#include "module/interface/host_interface.h"

#include <vector>

namespace torvane::host_standin {

struct HostFrame {
    BoundsRect bounds{};
    int32_t rowBytes = 0;
    uint32_t *pixels = nullptr; // what FramePixels answers
    std::vector<uint32_t> storage;

    HostFrame() = default;
    HostFrame(HostFrame &&) = default;
    HostFrame &operator=(HostFrame &&) = default;
    HostFrame(const HostFrame &) = delete; // pixels points into storage
    HostFrame &operator=(const HostFrame &) = delete;
};

// A frame of width x height pixels, rows stride pixels apart, bounds at the origin.
HostFrame MakeHostFrame(int32_t width, int32_t height, int32_t stride);

// The frame suite's functions as the module calls them.
void *__cdecl HostFramePixels(HostFrameRef frame);
void __cdecl HostFrameBounds(HostFrameRef frame, BoundsRect *bounds);
int32_t __cdecl HostFrameRowBytes(HostFrameRef frame);

} // namespace torvane::host_standin
