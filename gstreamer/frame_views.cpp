#include "frame_views.h"

#include <cstring>

namespace torvane::gst_element {

namespace {

ptrdiff_t AlignedStride(int bytes) {
    return (ptrdiff_t(bytes) + 7) & ~ptrdiff_t(7);
}

int HalfUp(int n) {
    return (n + 1) / 2;
}

// The split planes' layout: Y, then Cb and Cr of the format's chroma size.
void SplitLayout(const GstVideoInfo &info, uint8_t *split, FrameView *view) {
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    const int width = int(GST_VIDEO_INFO_WIDTH(&info));
    const int height = int(GST_VIDEO_INFO_HEIGHT(&info));
    const bool halfHeight = format == GST_VIDEO_FORMAT_NV12 || format == GST_VIDEO_FORMAT_P010_10LE;
    const int depth =
        format == GST_VIDEO_FORMAT_P010_10LE || format == GST_VIDEO_FORMAT_v210 ? 10 : 8;
    const int sampleBytes = depth > 8 ? 2 : 1;
    *view = FrameView();
    view->planeCount = 3;
    const int widths[3] = {width, HalfUp(width), HalfUp(width)};
    const int heights[3] = {height, halfHeight ? HalfUp(height) : height,
                            halfHeight ? HalfUp(height) : height};
    const SampleRole roles[3] = {SampleRole::Luma, SampleRole::Cb, SampleRole::Cr};
    size_t offset = 0;
    for (int p = 0; p < 3; ++p) {
        PlaneView &plane = view->planes[p];
        plane.stride = AlignedStride(widths[p] * sampleBytes);
        plane.data = split == nullptr ? nullptr : split + offset;
        plane.width = widths[p];
        plane.height = heights[p];
        plane.bitDepth = depth;
        plane.role = roles[p];
        plane.shiftX = p > 0 ? 1 : 0;
        plane.shiftY = p > 0 && halfHeight ? 1 : 0;
        offset += size_t(plane.stride) * size_t(heights[p]);
    }
}

uint16_t Sample16(const uint8_t *at) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

void Store16(uint8_t *at, uint16_t value) {
    std::memcpy(at, &value, 2);
}

// Packed 4:2:2: the byte of Y0, Cb, Y1 and Cr in a pixel pair.
struct PairBytes {
    int y0, cb, y1, cr;
};

PairBytes PairBytesOf(GstVideoFormat format) {
    return format == GST_VIDEO_FORMAT_UYVY ? PairBytes{1, 0, 3, 2} : PairBytes{0, 1, 2, 3};
}

// v210: six pixels of 10-bit 4:2:2 in four little-endian 32-bit words, three samples a word
// from the lowest bits up, in the order Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3 Cb4 Y4 Cr4 Y5. The
// sample at place k of a block: its plane (0 Y, 1 Cb, 2 Cr) and its column there.
struct V210Place {
    int plane, column;
};

V210Place V210PlaceOf(int block, int k) {
    if (k % 2 == 1) {
        return {0, 6 * block + k / 2};
    }
    return {k % 4 == 0 ? 1 : 2, 3 * block + k / 4};
}

uint16_t *SampleAt(const PlaneView &plane, int row, int column) {
    return reinterpret_cast<uint16_t *>(plane.data + row * plane.stride) + column;
}

void SplitV210(const GstVideoFrame &frame, const FrameView &view) {
    const auto *rows = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const int blocks = (view.planes[0].width + 5) / 6;
    for (int row = 0; row < view.planes[0].height; ++row) {
        for (int block = 0; block < blocks; ++block) {
            uint32_t words[4];
            std::memcpy(words, rows + row * stride + 16 * block, sizeof words);
            for (int k = 0; k < 12; ++k) {
                const V210Place place = V210PlaceOf(block, k);
                const PlaneView &plane = view.planes[place.plane];
                if (place.column < plane.width) {
                    *SampleAt(plane, row, place.column) =
                        uint16_t((words[k / 3] >> (10 * (k % 3))) & 0x3ff);
                }
            }
        }
    }
}

void PutBackV210(const FrameView &view, GstVideoFrame *frame) {
    auto *rows = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    const ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    const int blocks = (view.planes[0].width + 5) / 6;
    for (int row = 0; row < view.planes[0].height; ++row) {
        for (int block = 0; block < blocks; ++block) {
            uint32_t words[4] = {};
            for (int k = 0; k < 12; ++k) {
                const V210Place place = V210PlaceOf(block, k);
                const PlaneView &plane = view.planes[place.plane];
                if (place.column < plane.width) {
                    words[k / 3] |= uint32_t(*SampleAt(plane, row, place.column))
                                    << (10 * (k % 3));
                }
            }
            std::memcpy(rows + row * stride + 16 * block, words, sizeof words);
        }
    }
}

void SplitFrame(const GstVideoFrame &frame, const FrameView &view) {
    const GstVideoFormat format = GST_VIDEO_FRAME_FORMAT(&frame);
    const PlaneView &y = view.planes[0], &cb = view.planes[1], &cr = view.planes[2];
    if (format == GST_VIDEO_FORMAT_v210) {
        SplitV210(frame, view);
        return;
    }
    if (format == GST_VIDEO_FORMAT_YUY2 || format == GST_VIDEO_FORMAT_UYVY) {
        const PairBytes at = PairBytesOf(format);
        const auto *rows = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int row = 0; row < y.height; ++row) {
            const uint8_t *in = rows + row * stride;
            uint8_t *luma = y.data + row * y.stride;
            uint8_t *u = cb.data + row * cb.stride;
            uint8_t *v = cr.data + row * cr.stride;
            for (int x = 0; x < cb.width; ++x) {
                const uint8_t *pair = in + 4 * x;
                luma[2 * x] = pair[at.y0];
                if (2 * x + 1 < y.width) {
                    luma[2 * x + 1] = pair[at.y1];
                }
                u[x] = pair[at.cb];
                v[x] = pair[at.cr];
            }
        }
        return;
    }
    // NV12 and P010: a luma plane and a plane of Cb/Cr pairs; P010's 10 bits at the top.
    const bool deep = format == GST_VIDEO_FORMAT_P010_10LE;
    const auto *lumaRows = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const ptrdiff_t lumaStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto *pairRows = static_cast<const uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1));
    const ptrdiff_t pairStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1);
    for (int row = 0; row < y.height; ++row) {
        const uint8_t *in = lumaRows + row * lumaStride;
        uint8_t *out = y.data + row * y.stride;
        if (!deep) {
            std::memcpy(out, in, size_t(y.width));
            continue;
        }
        for (int x = 0; x < y.width; ++x) {
            Store16(out + 2 * x, uint16_t(Sample16(in + 2 * x) >> 6));
        }
    }
    for (int row = 0; row < cb.height; ++row) {
        const uint8_t *in = pairRows + row * pairStride;
        uint8_t *u = cb.data + row * cb.stride;
        uint8_t *v = cr.data + row * cr.stride;
        for (int x = 0; x < cb.width; ++x) {
            if (deep) {
                Store16(u + 2 * x, uint16_t(Sample16(in + 4 * x) >> 6));
                Store16(v + 2 * x, uint16_t(Sample16(in + 4 * x + 2) >> 6));
            } else {
                u[x] = in[2 * x];
                v[x] = in[2 * x + 1];
            }
        }
    }
}

} // namespace

bool IsSplit(GstVideoFormat format) {
    switch (format) {
    case GST_VIDEO_FORMAT_NV12:
    case GST_VIDEO_FORMAT_P010_10LE:
    case GST_VIDEO_FORMAT_YUY2:
    case GST_VIDEO_FORMAT_UYVY:
    case GST_VIDEO_FORMAT_v210:
        return true;
    default:
        return false;
    }
}

bool IsFilterable(GstVideoFormat format) {
    switch (format) {
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_Y42B:
    case GST_VIDEO_FORMAT_Y444:
    case GST_VIDEO_FORMAT_I420_10LE:
    case GST_VIDEO_FORMAT_I422_10LE:
    case GST_VIDEO_FORMAT_Y444_10LE:
    case GST_VIDEO_FORMAT_GRAY8:
    case GST_VIDEO_FORMAT_GRAY16_LE:
    case GST_VIDEO_FORMAT_BGRA:
    case GST_VIDEO_FORMAT_RGBA:
    case GST_VIDEO_FORMAT_BGRx:
    case GST_VIDEO_FORMAT_RGBx:
        return true;
    default:
        return IsSplit(format);
    }
}

size_t SplitBytes(const GstVideoInfo &info) {
    if (!IsSplit(GST_VIDEO_INFO_FORMAT(&info))) {
        return 0;
    }
    FrameView view;
    SplitLayout(info, nullptr, &view);
    size_t bytes = 0;
    for (int p = 0; p < view.planeCount; ++p) {
        bytes += size_t(view.planes[p].stride) * size_t(view.planes[p].height);
    }
    return bytes;
}

void EmptyViewOf(const GstVideoInfo &info, uint8_t *split, FrameView *view) {
    SplitLayout(info, split, view);
}

bool ViewOf(const GstVideoFrame &frame, uint8_t *split, FrameView *view) {
    const GstVideoFormat format = GST_VIDEO_FRAME_FORMAT(&frame);
    if (!IsFilterable(format)) {
        return false;
    }
    if (IsSplit(format)) {
        SplitLayout(frame.info, split, view);
        SplitFrame(frame, *view);
        return true;
    }
    *view = FrameView();
    const int width = int(GST_VIDEO_FRAME_WIDTH(&frame));
    const GstVideoFormatInfo *formatInfo = frame.info.finfo;
    if (GST_VIDEO_FORMAT_INFO_IS_RGB(formatInfo)) {
        view->packed = true;
        view->planeCount = 1;
        const bool blueFirst =
            format == GST_VIDEO_FORMAT_BGRA || format == GST_VIDEO_FORMAT_BGRx;
        const SampleRole first = blueFirst ? SampleRole::Blue : SampleRole::Red;
        const SampleRole third = blueFirst ? SampleRole::Red : SampleRole::Blue;
        const SampleRole roles[4] = {first, SampleRole::Green, third, SampleRole::Untouched};
        std::memcpy(view->byteRoles, roles, sizeof roles);
        PlaneView &plane = view->planes[0];
        plane.data = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        plane.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        plane.width = width;
        plane.height = int(GST_VIDEO_FRAME_HEIGHT(&frame));
        return true;
    }
    const SampleRole roles[3] = {SampleRole::Luma, SampleRole::Cb, SampleRole::Cr};
    view->planeCount = int(GST_VIDEO_FRAME_N_PLANES(&frame));
    for (int p = 0; p < view->planeCount; ++p) {
        PlaneView &plane = view->planes[p];
        plane.data = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p));
        plane.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
        plane.width = int(GST_VIDEO_FRAME_COMP_WIDTH(&frame, p));
        plane.height = int(GST_VIDEO_FRAME_COMP_HEIGHT(&frame, p));
        plane.bitDepth = int(GST_VIDEO_FRAME_COMP_DEPTH(&frame, p));
        plane.role = roles[p];
        plane.shiftX = int(GST_VIDEO_FORMAT_INFO_W_SUB(formatInfo, p));
        plane.shiftY = int(GST_VIDEO_FORMAT_INFO_H_SUB(formatInfo, p));
    }
    return true;
}

void PutBack(const FrameView &view, GstVideoFrame *frame) {
    const GstVideoFormat format = GST_VIDEO_FRAME_FORMAT(frame);
    const PlaneView &y = view.planes[0], &cb = view.planes[1], &cr = view.planes[2];
    if (format == GST_VIDEO_FORMAT_v210) {
        PutBackV210(view, frame);
        return;
    }
    if (format == GST_VIDEO_FORMAT_YUY2 || format == GST_VIDEO_FORMAT_UYVY) {
        const PairBytes at = PairBytesOf(format);
        auto *rows = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
        const ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
        for (int row = 0; row < y.height; ++row) {
            uint8_t *out = rows + row * stride;
            const uint8_t *luma = y.data + row * y.stride;
            const uint8_t *u = cb.data + row * cb.stride;
            const uint8_t *v = cr.data + row * cr.stride;
            for (int x = 0; x < cb.width; ++x) {
                uint8_t *pair = out + 4 * x;
                pair[at.y0] = luma[2 * x];
                pair[at.y1] = 2 * x + 1 < y.width ? luma[2 * x + 1] : luma[2 * x];
                pair[at.cb] = u[x];
                pair[at.cr] = v[x];
            }
        }
        return;
    }
    const bool deep = format == GST_VIDEO_FORMAT_P010_10LE;
    auto *lumaRows = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    const ptrdiff_t lumaStride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    auto *pairRows = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(frame, 1));
    const ptrdiff_t pairStride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 1);
    for (int row = 0; row < y.height; ++row) {
        uint8_t *out = lumaRows + row * lumaStride;
        const uint8_t *in = y.data + row * y.stride;
        if (!deep) {
            std::memcpy(out, in, size_t(y.width));
            continue;
        }
        for (int x = 0; x < y.width; ++x) {
            Store16(out + 2 * x, uint16_t(Sample16(in + 2 * x) << 6));
        }
    }
    for (int row = 0; row < cb.height; ++row) {
        uint8_t *out = pairRows + row * pairStride;
        const uint8_t *u = cb.data + row * cb.stride;
        const uint8_t *v = cr.data + row * cr.stride;
        for (int x = 0; x < cb.width; ++x) {
            if (deep) {
                Store16(out + 4 * x, uint16_t(Sample16(u + 2 * x) << 6));
                Store16(out + 4 * x + 2, uint16_t(Sample16(v + 2 * x) << 6));
            } else {
                out[2 * x] = u[x];
                out[2 * x + 1] = v[x];
            }
        }
    }
}

} // namespace torvane::gst_element
