#pragma once
// The vertical window whose samples may replace the one at row j: five rows above it,
// three below, clipped to the frame, never including the frame's last row.
#include <cstdint>

inline int32_t WindowStartRow(int32_t row) { return row > 5 ? row - 5 : 0; }

inline int32_t WindowRowCount(int32_t startRow, int32_t height) {
    const int32_t endRow = startRow + 9 < height ? startRow + 9 : height - 1;
    return endRow - startRow;
}
