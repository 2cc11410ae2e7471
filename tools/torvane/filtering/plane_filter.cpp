#include "plane_filter.h"

#include "base/exit_status.h"
#include "base/tool_error.h"
#include "channel_thresholds.h"

#include "filter_rule/field_rows.h"
#include "torvane/chroma_with_luma.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace torvane::video_tool {

namespace {

torvane::FilterOptions LibraryOptions(const ToolOptions &options) {
    torvane::FilterOptions library;
    library.mode = options.mode;
    library.repair = options.repair;
    library.threads = options.threads;
    return library;
}

// The rows of plane p of a frame around that lie where the filtered rows lie: the same field.
// Null for no frame.
const void *RowsOf(const AVFrame *frame, int p, int height, int field, int fields,
                   ptrdiff_t *stride) {
    if (frame == nullptr) {
        *stride = 0;
        return nullptr;
    }
    const FieldRows rows = RowsOfField(frame->linesize[p], height, field, fields);
    *stride = rows.stride;
    return frame->data[p] + rows.offset;
}

// Plane p's rows of the frames around. None unless the frames before and after are there.
torvane::NeighbourFrames NeighboursOf(const FramesAround &around, int p, int height, int field,
                                      int fields) {
    torvane::NeighbourFrames neighbours;
    if (around.previous == nullptr || around.next == nullptr) {
        return neighbours;
    }
    neighbours.previous =
        RowsOf(around.previous, p, height, field, fields, &neighbours.previousStride);
    neighbours.next = RowsOf(around.next, p, height, field, fields, &neighbours.nextStride);
    neighbours.twoBefore =
        RowsOf(around.twoBefore, p, height, field, fields, &neighbours.twoBeforeStride);
    neighbours.twoAfter =
        RowsOf(around.twoAfter, p, height, field, fields, &neighbours.twoAfterStride);
    return neighbours;
}

// How many times a plane of `chroma` samples is halved from one of `luma`: 0 to 4.
int ShiftOf(int luma, int chroma) {
    int shift = 0;
    while (shift < 4 && ((luma + (1 << shift) - 1) >> shift) > chroma) {
        ++shift;
    }
    return shift;
}

} // namespace

PlaneFilter::PlaneFilter(const FrameLayout &layout, const ToolOptions &options, bool byField)
    : layout_(layout), thresholds_(options.thresholds), byField_(byField),
      jointChroma_(options.mode == torvane::Mode::Repair),
      minHeight_(std::clamp(options.repair.minHeight, 1, 255)), library_(LibraryOptions(options)) {}

void PlaneFilter::Filter(const AVFrame &source, AVFrame *destination, const FramesAround &around) {
    const int fields = byField_ ? 2 : 1;
    for (int field = 0; field < fields; ++field) {
        if (layout_.packed) {
            FilterPacked(source, destination, around, field, fields);
        } else {
            FilterPlanar(source, destination, around, field, fields);
        }
    }
    if (jointChroma_ && !layout_.packed) {
        KeepChromaWithLuma(source, destination);
    }
}

void PlaneFilter::KeepChromaWithLuma(const AVFrame &source, AVFrame *destination) {
    const PlaneLayout *luma = nullptr;
    for (const PlaneLayout &plane : layout_.planes) {
        if (plane.role == SampleRole::Luma) {
            luma = &plane;
        }
    }
    if (luma == nullptr) {
        return;
    }
    const int l = luma->plane;
    torvane::LumaChange lumaChange{source.data[l],       source.linesize[l],
                                   destination->data[l], destination->linesize[l],
                                   luma->width,          luma->height,
                                   luma->bitDepth};
    lumaChange.fieldRows = byField_ ? 2 : 1;
    lumaChange.minHeight = minHeight_ << (luma->bitDepth - 8);
    for (const PlaneLayout &plane : layout_.planes) {
        if (plane.role != SampleRole::Cb && plane.role != SampleRole::Cr) {
            continue;
        }
        const int p = plane.plane;
        torvane::ChromaChange chroma{source.data[p],       source.linesize[p],
                                     destination->data[p], destination->linesize[p],
                                     plane.width,          plane.height,
                                     plane.bitDepth};
        chroma.shiftX = ShiftOf(luma->width, plane.width);
        chroma.shiftY = ShiftOf(luma->height, plane.height);
        if (!torvane::KeepChromaWithLuma(lumaChange, chroma)) {
            throw ToolError(kExitFailed, "the native library refused a frame");
        }
    }
}

void PlaneFilter::FilterPacked(const AVFrame &source, AVFrame *destination,
                               const FramesAround &around, int field, int fields) {
    torvane::PackedThresholds thresholds;
    thresholds.byByte[layout_.redByte] = ThresholdFor(SampleRole::Red, thresholds_);
    thresholds.byByte[layout_.greenByte] = ThresholdFor(SampleRole::Green, thresholds_);
    thresholds.byByte[layout_.blueByte] = ThresholdFor(SampleRole::Blue, thresholds_);
    thresholds.byByte[layout_.untouchedByte] = 0;
    thresholds.untouchedByte = layout_.untouchedByte;

    const FieldRows in = RowsOfField(source.linesize[0], source.height, field, fields);
    const FieldRows out = RowsOfField(destination->linesize[0], source.height, field, fields);
    torvane::PackedFrame frame;
    frame.source = source.data[0] + in.offset;
    frame.sourceStride = in.stride;
    frame.destination = destination->data[0] + out.offset;
    frame.destinationStride = out.stride;
    frame.width = source.width;
    frame.height = in.height;
    if (!library_.FilterPacked(frame, thresholds,
                               NeighboursOf(around, 0, source.height, field, fields))) {
        throw ToolError(kExitFailed, "the native library refused a frame");
    }
}

void PlaneFilter::FilterPlanar(const AVFrame &source, AVFrame *destination,
                               const FramesAround &around, int field, int fields) {
    for (const PlaneLayout &plane : layout_.planes) {
        const int p = plane.plane;
        const FieldRows in = RowsOfField(source.linesize[p], plane.height, field, fields);
        const FieldRows out = RowsOfField(destination->linesize[p], plane.height, field, fields);
        if (plane.role == SampleRole::Untouched) {
            const int rowBytes = plane.width * (plane.bitDepth > 8 ? 2 : 1);
            av_image_copy_plane(destination->data[p] + out.offset, int(out.stride),
                                source.data[p] + in.offset, int(in.stride), rowBytes, in.height);
            continue;
        }
        torvane::PlaneFrame frame;
        frame.source = source.data[p] + in.offset;
        frame.sourceStride = in.stride;
        frame.destination = destination->data[p] + out.offset;
        frame.destinationStride = out.stride;
        frame.width = plane.width;
        frame.height = in.height;
        frame.bitDepth = plane.bitDepth;
        const int threshold =
            ScaledThreshold(ThresholdFor(plane.role, thresholds_), plane.bitDepth);
        if (!library_.FilterPlane(frame, threshold,
                                  NeighboursOf(around, p, plane.height, field, fields))) {
            throw ToolError(kExitFailed, "the native library refused a frame");
        }
    }
}

} // namespace torvane::video_tool
