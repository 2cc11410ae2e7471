#pragma once
// The rows of one field of an interlaced picture, for filtering each field on its own: every
// fields-th row from row `field`, as a frame of their own (an offset and a longer stride).
#include <cstddef>

namespace torvane {

// Whether an interlaced picture is filtered field by field: as its stream or frame says
// (Auto), always (On), never (Off). Batch records keep it as its number, so the order stays.
enum class FieldChoice { Auto, On, Off };

struct FieldRows {
    ptrdiff_t offset; // bytes to the field's first row
    ptrdiff_t stride;
    int height;
};

inline FieldRows RowsOfField(ptrdiff_t stride, int height, int field, int fields) {
    return {stride * field, stride * fields, (height - field + fields - 1) / fields};
}

} // namespace torvane
