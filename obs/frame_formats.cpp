#include "frame_formats.h"

namespace torvane::obs_filter {

namespace {

using R = SampleRole;

FramePart Packed(R b0, R b1, R b2, R b3) {
    return {PartKind::Packed, 0, {b0, b1, b2, b3}, 2, 4, false, 8, 8};
}

// Two pixels of 4:2:2 in a word: a column for every two pixels.
FramePart PackedPairs(R b0, R b1, R b2, R b3) {
    return {PartKind::Packed, 0, {b0, b1, b2, b3}, 1, 4, false, 8, 8};
}

FramePart Plane(int plane, R role, int columnsPerPixels, bool halfHeight, int bitDepth = 8,
                int valueBits = 8) {
    return {PartKind::Plane, plane,           {role, role, role, role}, columnsPerPixels,
            bitDepth > 8 ? 2 : 1, halfHeight, bitDepth,                 valueBits};
}

// NV12's chroma: a Cb/Cr pair for every two pixels, two pairs to a word.
FramePart ChromaWords() {
    return {PartKind::Packed, 1, {R::Cb, R::Cr, R::Cb, R::Cr}, 1, 2, true, 8, 8};
}

// P010's chroma: 16-bit Cb/Cr pairs, the value in the high 10 bits.
FramePart ChromaPairs16() {
    return {PartKind::Pairs, 1, {R::Cb, R::Cr, R::Cb, R::Cr}, 1, 4, true, 16, 10};
}

std::vector<FramePart> ThreePlanes(int chromaColumns, bool halfHeight, int bitDepth = 8) {
    return {Plane(0, R::Luma, 2, false, bitDepth, bitDepth),
            Plane(1, R::Cb, chromaColumns, halfHeight, bitDepth, bitDepth),
            Plane(2, R::Cr, chromaColumns, halfHeight, bitDepth, bitDepth)};
}

} // namespace

std::vector<FramePart> PartsOf(video_format format) {
    switch (format) {
    case VIDEO_FORMAT_BGRA:
    case VIDEO_FORMAT_BGRX:
        return {Packed(R::Blue, R::Green, R::Red, R::Untouched)};
    case VIDEO_FORMAT_RGBA:
        return {Packed(R::Red, R::Green, R::Blue, R::Untouched)};
    case VIDEO_FORMAT_YUY2:
        return {PackedPairs(R::Luma, R::Cb, R::Luma, R::Cr)};
    case VIDEO_FORMAT_YVYU:
        return {PackedPairs(R::Luma, R::Cr, R::Luma, R::Cb)};
    case VIDEO_FORMAT_UYVY:
        return {PackedPairs(R::Cb, R::Luma, R::Cr, R::Luma)};
    case VIDEO_FORMAT_Y800:
        return {Plane(0, R::Luma, 2, false)};
    case VIDEO_FORMAT_I420:
        return ThreePlanes(1, true);
    case VIDEO_FORMAT_I422:
        return ThreePlanes(1, false);
    case VIDEO_FORMAT_I444:
        return ThreePlanes(2, false);
    case VIDEO_FORMAT_I010:
        return ThreePlanes(1, true, 10);
    case VIDEO_FORMAT_NV12:
        return {Plane(0, R::Luma, 2, false), ChromaWords()};
    case VIDEO_FORMAT_P010:
        return {Plane(0, R::Luma, 2, false, 16, 10), ChromaPairs16()};
    default:
        return {};
    }
}

const char *FormatName(video_format format) {
    return get_video_format_name(format);
}

int PartColumns(const FramePart &part, int width) {
    return part.columnsPerPixels == 2 ? width : (width + 1) / 2;
}

int PartRows(const FramePart &part, int height) {
    return part.halfHeight ? (height + 1) / 2 : height;
}

int PartRowBytes(const FramePart &part, int width) {
    return PartColumns(part, width) * part.bytesPerColumn;
}

} // namespace torvane::obs_filter
