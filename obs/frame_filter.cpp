#include "frame_filter.h"

#include "change_painting.h"

#include "filter_rule/field_rows.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace torvane::obs_filter {

namespace {

int ThresholdFor(SampleRole role, const FilterSettings &settings, int bitDepth) {
    int threshold = 0;
    switch (role) {
    case SampleRole::Luma: threshold = settings.luma; break;
    case SampleRole::Cb:
    case SampleRole::Cr:
        threshold = settings.chroma;
        break;
    case SampleRole::Red: threshold = settings.red; break;
    case SampleRole::Green: threshold = settings.green; break;
    case SampleRole::Blue: threshold = settings.blue; break;
    case SampleRole::Untouched: break;
    }
    return ScaledThreshold(threshold, bitDepth);
}

bool IsRgb(const FramePart &part) {
    return part.roles[0] == SampleRole::Red || part.roles[0] == SampleRole::Blue;
}

ptrdiff_t AlignedStride(int rowBytes) {
    return (ptrdiff_t(rowBytes) + 7) & ~ptrdiff_t(7);
}

void CopyRows(const uint8_t *from, ptrdiff_t fromStride, uint8_t *to, ptrdiff_t toStride,
              int rowBytes, int rows) {
    for (int y = 0; y < rows; ++y) {
        std::memcpy(to + y * toStride, from + y * fromStride, size_t(rowBytes));
    }
}

// The scratch a part needs: its rows as they came, and for pairs the two components as
// they came and as filtered.
size_t ScratchBytes(const FramePart &part, int width, int height) {
    const size_t rows = size_t(PartRows(part, height));
    if (part.kind == PartKind::Pairs) {
        return 4 * size_t(AlignedStride(2 * PartColumns(part, width))) * rows;
    }
    return size_t(AlignedStride(PartRowBytes(part, width))) * rows;
}

// Cb and Cr, each a plane of 16-bit samples planeBytes apart, back into the frame's pairs.
void InterleavePairs(const uint8_t *components, size_t planeBytes, ptrdiff_t stride, int pairs,
                     int rows, uint8_t *frameRows, ptrdiff_t frameStride) {
    for (int y = 0; y < rows; ++y) {
        uint8_t *row = frameRows + y * frameStride;
        for (int c = 0; c < 2; ++c) {
            const uint8_t *component = components + c * planeBytes + y * stride;
            for (int x = 0; x < pairs; ++x) {
                std::memcpy(row + 4 * x + 2 * c, component + 2 * x, 2);
            }
        }
    }
}

// A part of the frame back as it came, from its copy in the scratch.
void PutBack(const FramePart &part, const uint8_t *before, obs_source_frame &frame) {
    const int rows = PartRows(part, int(frame.height));
    uint8_t *const frameRows = frame.data[part.plane];
    const ptrdiff_t frameStride = frame.linesize[part.plane];
    if (part.kind == PartKind::Pairs) {
        const int pairs = PartColumns(part, int(frame.width));
        const ptrdiff_t stride = AlignedStride(2 * pairs);
        InterleavePairs(before, size_t(stride) * size_t(rows), stride, pairs, rows, frameRows,
                        frameStride);
    } else {
        const int rowBytes = PartRowBytes(part, int(frame.width));
        CopyRows(before, AlignedStride(rowBytes), frameRows, frameStride, rowBytes, rows);
    }
}

// The rows of `field` of one plane `offset` bytes into its rows; null for no frame.
const void *FieldRowsOf(const uint8_t *data, ptrdiff_t stride, int rows, int field, int fields,
                        size_t offset, ptrdiff_t *fieldStride) {
    if (data == nullptr) {
        *fieldStride = 0;
        return nullptr;
    }
    const FieldRows rowsOfField = RowsOfField(stride, rows, field, fields);
    *fieldStride = rowsOfField.stride;
    return data + rowsOfField.offset + ptrdiff_t(offset);
}

// Splits a plane of 16-bit Cb/Cr pairs into a plane of each, planeBytes apart.
void SplitPairs(const uint8_t *frameRows, ptrdiff_t frameStride, int pairs, int rows,
                uint8_t *components, ptrdiff_t stride, size_t planeBytes) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t *row = frameRows + y * frameStride;
        for (int c = 0; c < 2; ++c) {
            uint8_t *component = components + c * planeBytes + y * stride;
            for (int x = 0; x < pairs; ++x) {
                std::memcpy(component + 2 * x, row + 4 * x + 2 * c, 2);
            }
        }
    }
}

} // namespace

FramePlanes PlanesOf(const obs_source_frame &frame) {
    FramePlanes planes;
    for (int p = 0; p < MAX_AV_PLANES; ++p) {
        planes.data[p] = frame.data[p];
        planes.linesize[p] = ptrdiff_t(frame.linesize[p]);
    }
    return planes;
}

NeighbourFrames FrameFilter::Neighbours(const FramePart &part, int rows, int field, int fields,
                                        size_t offset) const {
    NeighbourFrames neighbours;
    if (around_.previous == nullptr || around_.next == nullptr) {
        return neighbours;
    }
    const int p = part.plane;
    neighbours.previous = FieldRowsOf(around_.previous->data[p], around_.previous->linesize[p],
                                      rows, field, fields, offset, &neighbours.previousStride);
    neighbours.next = FieldRowsOf(around_.next->data[p], around_.next->linesize[p], rows, field,
                                  fields, offset, &neighbours.nextStride);
    if (around_.twoBefore != nullptr) {
        neighbours.twoBefore =
            FieldRowsOf(around_.twoBefore->data[p], around_.twoBefore->linesize[p], rows, field,
                        fields, offset, &neighbours.twoBeforeStride);
    }
    return neighbours;
}

NativeFilter &FrameFilter::Library(Mode mode, bool wholePixels) {
    if (!library_ || library_->mode() != mode || wholePixels_ != wholePixels) {
        library_.reset();
        FilterOptions options;
        options.mode = mode;
        options.repair.wholePixels = wholePixels;
        library_ = std::make_unique<NativeFilter>(options);
        wholePixels_ = wholePixels;
    }
    return *library_;
}

uint8_t *FrameFilter::Scratch(size_t bytes) {
    const size_t elements = (bytes + 7) / 8;
    if (scratch_.size() < elements) {
        scratch_.resize(elements);
    }
    return reinterpret_cast<uint8_t *>(scratch_.data());
}

bool FrameFilter::Filter(obs_source_frame &frame, const FilterSettings &settings,
                         const FramesAround &around) {
    const std::vector<FramePart> parts = PartsOf(frame.format);
    if (parts.empty() || frame.width == 0 || frame.height == 0 || frame.width > 65536 ||
        frame.height > 65536) {
        return false;
    }
    const int width = int(frame.width);
    for (const FramePart &part : parts) {
        if (frame.data[part.plane] == nullptr ||
            frame.linesize[part.plane] < uint32_t(PartRowBytes(part, width))) {
            return false;
        }
    }
    // What may fail for want of memory or threads, before anything is written. Each part's
    // samples as they came lie side by side in the scratch: the library's source, and what
    // puts the frame back whole should the library refuse a part.
    std::vector<size_t> offsets;
    size_t scratchBytes = 0;
    for (const FramePart &part : parts) {
        offsets.push_back(scratchBytes);
        scratchBytes += (ScratchBytes(part, width, int(frame.height)) + 7) & ~size_t(7);
    }
    uint8_t *const scratch = Scratch(scratchBytes);
    around_ = settings.mode == Mode::Repair ? around : FramesAround();
    for (const FramePart &part : parts) {
        // The frames around's pairs, split as the frame's are: three frames' Cb and Cr.
        const size_t elements = (ScratchBytes(part, width, int(frame.height)) / 4 * 6 + 7) / 8;
        if (part.kind == PartKind::Pairs && around_.previous != nullptr &&
            around_.next != nullptr && aroundPairs_.size() < elements) {
            aroundPairs_.resize(elements);
        }
    }
    // The repair mode keeps chroma with luma where luma has a plane of its own, filtered first.
    jointChroma_ = settings.mode == Mode::Repair && parts.size() > 1 &&
                   parts[0].kind == PartKind::Plane && parts[0].roles[0] == SampleRole::Luma;
    Library(settings.mode, IsRgb(parts[0]));
    const int fields = ByField(settings.fields, int(frame.height)) ? 2 : 1;
    for (size_t p = 0; p < parts.size(); ++p) {
        const FramePart &part = parts[p];
        const bool taken = part.kind == PartKind::Pairs
                               ? FilterPairs(part, frame, settings, fields, scratch + offsets[p])
                               : FilterPart(part, frame, settings, fields, scratch + offsets[p]);
        if (!taken) {
            for (size_t done = 0; done <= p; ++done) {
                PutBack(parts[done], scratch + offsets[done], frame);
            }
            throw std::runtime_error("the native library refused plane " +
                                     std::to_string(part.plane));
        }
    }
    if (jointChroma_ && settings.showChanges) {
        const FramePart &luma = parts[0];
        const int rowBytes = PartRowBytes(luma, width);
        PaintChanges(luma,
                     {scratch + offsets[0], AlignedStride(rowBytes), frame.data[luma.plane],
                      frame.linesize[luma.plane], rowBytes, PartRows(luma, int(frame.height))});
    }
    return true;
}

bool FrameFilter::FilterPart(const FramePart &part, obs_source_frame &frame,
                             const FilterSettings &settings, int fields, uint8_t *before) {
    const int rowBytes = PartRowBytes(part, int(frame.width));
    const int rows = PartRows(part, int(frame.height));
    const ptrdiff_t frameStride = frame.linesize[part.plane];
    uint8_t *const frameRows = frame.data[part.plane];
    const ptrdiff_t stride = AlignedStride(rowBytes);
    const bool luma = jointChroma_ && part.roles[0] == SampleRole::Luma;
    CopyRows(frameRows, frameStride, before, stride, rowBytes, rows);

    PackedThresholds thresholds;
    thresholds.untouchedByte = -1;
    for (int b = 0; b < 4; ++b) {
        thresholds.byByte[b] = ThresholdFor(part.roles[b], settings, 8);
        if (part.roles[b] == SampleRole::Untouched) {
            thresholds.untouchedByte = b;
        }
    }
    const int planeThreshold = ThresholdFor(part.roles[0], settings, part.bitDepth);
    for (int field = 0; field < fields; ++field) {
        const FieldRows in = RowsOfField(stride, rows, field, fields);
        const FieldRows out = RowsOfField(frameStride, rows, field, fields);
        const uint8_t *source = before + in.offset;
        uint8_t *destination = frameRows + out.offset;
        if (part.kind == PartKind::Plane) {
            const PlaneFrame plane{source, in.stride, destination, out.stride,
                                   rowBytes / part.bytesPerColumn, in.height, part.bitDepth};
            if (!library_->FilterPlane(plane, planeThreshold,
                                       Neighbours(part, rows, field, fields))) {
                return false;
            }
            continue;
        }
        const int words = rowBytes / 4;
        const PackedFrame packed{source, in.stride, destination, out.stride, words, in.height};
        if (!library_->FilterPacked(packed, thresholds, Neighbours(part, rows, field, fields))) {
            return false;
        }
        // NV12 chroma with an odd number of pairs: the last pair's Cb and Cr as columns.
        for (int b = words * 4; b < rowBytes; ++b) {
            const PlaneFrame column{source + b, in.stride, destination + b, out.stride, 1,
                                    in.height,    8};
            if (!library_->FilterPlane(column, thresholds.byByte[b % 4],
                                       Neighbours(part, rows, field, fields, size_t(b)))) {
                return false;
            }
        }
    }
    if (luma) {
        luma_ = {before, stride, frameRows, frameStride, rowBytes / part.bytesPerColumn, rows,
                 part.bitDepth};
        luma_.fieldRows = fields;
        luma_.minHeight = ScaledThreshold(RepairSettings().minHeight, part.bitDepth);
    } else if (jointChroma_) {
        // A chroma plane of samples, or of Cb and Cr byte pairs.
        const bool pairs = part.kind == PartKind::Packed;
        ChromaChange change{before,
                            stride,
                            frameRows,
                            frameStride,
                            pairs ? rowBytes : rowBytes / part.bytesPerColumn,
                            rows,
                            pairs ? 8 : part.bitDepth};
        change.interleave = pairs ? 2 : 1;
        if (!KeepChromaWithLuma(part, change)) {
            return false;
        }
    }
    // The luma is painted once the chroma, which may repair it too, is done (in Filter).
    if (settings.showChanges && !luma) {
        PaintChanges(part, {before, stride, frameRows, frameStride, rowBytes, rows});
    }
    return true;
}

bool FrameFilter::KeepChromaWithLuma(const FramePart &part, const ChromaChange &change) {
    ChromaChange placed = change;
    placed.shiftX = part.columnsPerPixels == 1 ? 1 : 0;
    placed.shiftY = part.halfHeight ? 1 : 0;
    return torvane::KeepChromaWithLuma(luma_, placed);
}

bool FrameFilter::FilterPairs(const FramePart &part, obs_source_frame &frame,
                              const FilterSettings &settings, int fields, uint8_t *scratch) {
    const int pairs = PartColumns(part, int(frame.width));
    const int rows = PartRows(part, int(frame.height));
    const ptrdiff_t frameStride = frame.linesize[part.plane];
    uint8_t *const frameRows = frame.data[part.plane];
    // Four planes of one component each: Cb and Cr as they came, then as filtered.
    const ptrdiff_t stride = AlignedStride(2 * pairs);
    const size_t planeBytes = size_t(stride) * size_t(rows);
    SplitPairs(frameRows, frameStride, pairs, rows, scratch, stride, planeBytes);
    // The frames around's pairs split likewise: previous, next, two before.
    const FramePlanes *const around[3] = {around_.previous, around_.next, around_.twoBefore};
    const uint8_t *aroundComponents[3] = {};
    if (around_.previous != nullptr && around_.next != nullptr) {
        uint8_t *const split = reinterpret_cast<uint8_t *>(aroundPairs_.data());
        for (int a = 0; a < 3; ++a) {
            if (around[a] != nullptr) {
                uint8_t *const components = split + size_t(a) * 2 * planeBytes;
                SplitPairs(around[a]->data[part.plane], around[a]->linesize[part.plane], pairs,
                           rows, components, stride, planeBytes);
                aroundComponents[a] = components;
            }
        }
    }
    const int threshold = ThresholdFor(SampleRole::Cb, settings, part.bitDepth);
    for (int c = 0; c < 2; ++c) {
        uint8_t *const before = scratch + c * planeBytes;
        uint8_t *const after = scratch + (2 + c) * planeBytes;
        for (int field = 0; field < fields; ++field) {
            const FieldRows rowsOfField = RowsOfField(stride, rows, field, fields);
            const PlaneFrame plane{before + rowsOfField.offset, rowsOfField.stride,
                                   after + rowsOfField.offset,  rowsOfField.stride,
                                   pairs,                       rowsOfField.height,
                                   part.bitDepth};
            NeighbourFrames neighbours;
            if (aroundComponents[0] != nullptr) {
                const size_t component = size_t(c) * planeBytes;
                neighbours.previous = aroundComponents[0] + component + rowsOfField.offset;
                neighbours.next = aroundComponents[1] + component + rowsOfField.offset;
                neighbours.previousStride = neighbours.nextStride = rowsOfField.stride;
                if (aroundComponents[2] != nullptr) {
                    neighbours.twoBefore = aroundComponents[2] + component + rowsOfField.offset;
                    neighbours.twoBeforeStride = rowsOfField.stride;
                }
            }
            if (!library_->FilterPlane(plane, threshold, neighbours)) {
                return false;
            }
        }
        if (jointChroma_ && !KeepChromaWithLuma(part, {before, stride, after, stride, pairs, rows,
                                                       part.bitDepth})) {
            return false;
        }
        if (settings.showChanges) {
            PaintChanges(part, {before, stride, after, stride, 2 * pairs, rows});
        }
    }
    InterleavePairs(scratch + 2 * planeBytes, planeBytes, stride, pairs, rows, frameRows,
                    frameStride);
    return true;
}

} // namespace torvane::obs_filter
