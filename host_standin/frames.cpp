#include "frames.h"

namespace torvane::host_standin {

HostFrame MakeHostFrame(int32_t width, int32_t height, int32_t stride) {
    HostFrame frame;
    frame.bounds = {0, 0, width, height};
    frame.rowBytes = stride * 4;
    frame.storage.assign(size_t(height > 0 ? height : 0) * size_t(stride > 0 ? stride : 0), 0);
    frame.pixels = frame.storage.data();
    return frame;
}

void *__cdecl HostFramePixels(HostFrameRef frame) {
    return static_cast<HostFrame *>(frame)->pixels;
}

void __cdecl HostFrameBounds(HostFrameRef frame, BoundsRect *bounds) {
    *bounds = static_cast<HostFrame *>(frame)->bounds;
}

int32_t __cdecl HostFrameRowBytes(HostFrameRef frame) {
    return static_cast<HostFrame *>(frame)->rowBytes;
}

} // namespace torvane::host_standin
