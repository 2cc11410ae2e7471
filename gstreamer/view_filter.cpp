#include "view_filter.h"

#include "filter_rule/field_rows.h"

#include <torvane/chroma_with_luma.h>

#include <algorithm>

namespace torvane::gst_element {

namespace {

// Plane p's rows of field `field` in a frame around; null for none.
const void *RowsOf(const FrameView *view, int p, int field, int fields, ptrdiff_t *stride) {
    if (view == nullptr) {
        *stride = 0;
        return nullptr;
    }
    const PlaneView &plane = view->planes[p];
    const FieldRows rows = RowsOfField(plane.stride, plane.height, field, fields);
    *stride = rows.stride;
    return plane.data + rows.offset;
}

NeighbourFrames NeighboursOf(const ViewsAround &around, int p, int field, int fields) {
    NeighbourFrames neighbours;
    if (around.previous == nullptr || around.next == nullptr) {
        return neighbours;
    }
    neighbours.previous = RowsOf(around.previous, p, field, fields, &neighbours.previousStride);
    neighbours.next = RowsOf(around.next, p, field, fields, &neighbours.nextStride);
    neighbours.twoBefore = RowsOf(around.twoBefore, p, field, fields, &neighbours.twoBeforeStride);
    return neighbours;
}

bool KeepChroma(const FrameView &source, const FrameView &destination, int fields,
                int minHeight) {
    const PlaneView &lumaIn = source.planes[0];
    const PlaneView &lumaOut = destination.planes[0];
    LumaChange luma{lumaIn.data,  lumaIn.stride, lumaOut.data,     lumaOut.stride,
                    lumaIn.width, lumaIn.height, lumaIn.bitDepth};
    luma.fieldRows = fields;
    luma.minHeight = std::clamp(minHeight, 1, 255) << (lumaIn.bitDepth - 8);
    for (int p = 1; p < source.planeCount; ++p) {
        const PlaneView &in = source.planes[p];
        const PlaneView &out = destination.planes[p];
        ChromaChange chroma{in.data,  in.stride, out.data,   out.stride,
                            in.width, in.height, in.bitDepth};
        chroma.shiftX = in.shiftX;
        chroma.shiftY = in.shiftY;
        if (!KeepChromaWithLuma(luma, chroma)) {
            return false;
        }
    }
    return true;
}

} // namespace

int ThresholdOf(SampleRole role, const Thresholds &thresholds) {
    switch (role) {
    case SampleRole::Luma: return thresholds.luma;
    case SampleRole::Cb: return thresholds.cb >= 0 ? thresholds.cb : thresholds.chroma;
    case SampleRole::Cr: return thresholds.cr >= 0 ? thresholds.cr : thresholds.chroma;
    case SampleRole::Red: return thresholds.red;
    case SampleRole::Green: return thresholds.green;
    case SampleRole::Blue: return thresholds.blue;
    case SampleRole::Untouched: break;
    }
    return 0;
}

NativeFilter &ViewFilter::Library(const ViewSettings &settings, bool packed) {
    FilterOptions options;
    options.mode = settings.mode;
    options.repair = settings.repair;
    options.repair.wholePixels = packed;
    const RepairSettings &a = options.repair, &b = options_.repair;
    const bool same = library_ && options.mode == options_.mode &&
                      a.minHeight == b.minHeight && a.runLength == b.runLength &&
                      a.impulseHeight == b.impulseHeight && a.wholePixels == b.wholePixels &&
                      a.interlaced == b.interlaced;
    if (!same) {
        library_.reset();
        library_ = std::make_unique<NativeFilter>(options);
        options_ = options;
    }
    return *library_;
}

bool ViewFilter::Filter(const FrameView &source, const FrameView &destination,
                        const ViewSettings &settings, const ViewsAround &around) {
    NativeFilter &library = Library(settings, source.packed);
    const ViewsAround used = settings.mode == Mode::Repair ? around : ViewsAround();
    const int fields = settings.byField ? 2 : 1;
    for (int field = 0; field < fields; ++field) {
        for (int p = 0; p < source.planeCount; ++p) {
            const PlaneView &in = source.planes[p];
            const PlaneView &out = destination.planes[p];
            const FieldRows inRows = RowsOfField(in.stride, in.height, field, fields);
            const FieldRows outRows = RowsOfField(out.stride, out.height, field, fields);
            const NeighbourFrames neighbours = NeighboursOf(used, p, field, fields);
            if (source.packed) {
                PackedThresholds thresholds;
                for (int b = 0; b < 4; ++b) {
                    thresholds.byByte[b] = ThresholdOf(source.byteRoles[b], settings.thresholds);
                    if (source.byteRoles[b] == SampleRole::Untouched) {
                        thresholds.untouchedByte = b;
                    }
                }
                const PackedFrame frame{in.data + inRows.offset,   inRows.stride,
                                        out.data + outRows.offset, outRows.stride,
                                        in.width,                  inRows.height};
                if (!library.FilterPacked(frame, thresholds, neighbours)) {
                    return false;
                }
                continue;
            }
            const PlaneFrame frame{in.data + inRows.offset,   inRows.stride,
                                   out.data + outRows.offset, outRows.stride,
                                   in.width,                  inRows.height,
                                   in.bitDepth};
            const int threshold =
                ScaledThreshold(ThresholdOf(in.role, settings.thresholds), in.bitDepth);
            if (!library.FilterPlane(frame, threshold, neighbours)) {
                return false;
            }
        }
    }
    const bool yuv = !source.packed && source.planeCount == 3;
    if (settings.mode == Mode::Repair && yuv) {
        return KeepChroma(source, destination, fields, settings.repair.minHeight);
    }
    return true;
}

} // namespace torvane::gst_element
