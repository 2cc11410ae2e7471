#pragma once
// The walk down a frame's rows: rows 0 and height - 1, and every row of a frame of fewer
// than four rows, are copied; each row between goes through a row kernel with the source
// rows it reads. Any run of rows can be walked on its own, so stripes of one frame can go
// to different threads and give the same bytes.
#include "filter_rule/window_rows.h"
#include "kernels/row_kernels.h"
#include "sample_frame.h"

#include <cstring>

namespace torvane {

template <class Sample> const Sample *SourceRow(const SampleFrame &frame, int row) {
    return reinterpret_cast<const Sample *>(frame.source + ptrdiff_t(row) * frame.sourceStride);
}

// The neighbours of tested row j (1 to height - 2), the far ones clamped to the frame,
// and its window.
template <class Sample>
const Sample *NeighbourRow(const unsigned char *base, ptrdiff_t stride, int row) {
    return reinterpret_cast<const Sample *>(base + ptrdiff_t(row) * stride);
}

// The neighbours of tested row j (1 to height - 2), the far ones and the rows three away
// clamped to the frame, its window, the rows j - 2 to j + 2 of the frames before and after when given, and row j of
// the frames two away where those are given too.
template <class Sample>
kernels::RowSources<Sample> TestedRowSources(const SampleFrame &frame, int j) {
    const int height = frame.height;
    const int windowTop = WindowStartRow(j);
    kernels::RowSources<Sample> rows{SourceRow<Sample>(frame, j == 1 ? 0 : j - 2),
                                     SourceRow<Sample>(frame, j - 1),
                                     SourceRow<Sample>(frame, j),
                                     SourceRow<Sample>(frame, j + 1),
                                     SourceRow<Sample>(frame, j + 2 <= height - 1 ? j + 2 : j + 1),
                                     SourceRow<Sample>(frame, windowTop),
                                     frame.sourceStride,
                                     WindowRowCount(windowTop, height)};
    rows.thirdAbove = SourceRow<Sample>(frame, j >= 3 ? j - 3 : 0);
    rows.thirdBelow = SourceRow<Sample>(frame, j + 3 <= height - 1   ? j + 3
                                               : j + 2 <= height - 1 ? j + 2
                                                                     : j + 1);
    if (frame.previous != nullptr && frame.next != nullptr) {
        const int farAbove = j == 1 ? 0 : j - 2;
        const int farBelow = j + 2 <= height - 1 ? j + 2 : j + 1;
        const auto previous = [&](int row) {
            return NeighbourRow<Sample>(frame.previous, frame.previousStride, row);
        };
        const auto next = [&](int row) {
            return NeighbourRow<Sample>(frame.next, frame.nextStride, row);
        };
        rows.previousFarAbove = previous(farAbove);
        rows.previousAbove = previous(j - 1);
        rows.previousCentre = previous(j);
        rows.previousBelow = previous(j + 1);
        rows.previousFarBelow = previous(farBelow);
        rows.nextFarAbove = next(farAbove);
        rows.nextAbove = next(j - 1);
        rows.nextCentre = next(j);
        rows.nextBelow = next(j + 1);
        rows.nextFarBelow = next(farBelow);
        if (frame.twoBefore != nullptr) {
            rows.twoBeforeCentre = NeighbourRow<Sample>(frame.twoBefore, frame.twoBeforeStride, j);
        }
        if (frame.twoAfter != nullptr) {
            rows.twoAfterCentre = NeighbourRow<Sample>(frame.twoAfter, frame.twoAfterStride, j);
        }
    }
    return rows;
}

// Rows firstRow to endRow - 1 of a non-empty frame; kernel(rows, count, out) filters one.
template <class Sample, class RowKernel>
void WalkRows(const SampleFrame &frame, int firstRow, int endRow, const RowKernel &kernel) {
    const size_t rowBytes = size_t(frame.samplesPerRow) * sizeof(Sample);
    for (int j = firstRow; j < endRow; ++j) {
        unsigned char *out = frame.destination + ptrdiff_t(j) * frame.destinationStride;
        if (frame.height < 4 || j == 0 || j == frame.height - 1) {
            std::memcpy(out, frame.source + ptrdiff_t(j) * frame.sourceStride, rowBytes);
            continue;
        }
        kernel(TestedRowSources<Sample>(frame, j), frame.samplesPerRow,
               reinterpret_cast<Sample *>(out));
    }
}

} // namespace torvane
