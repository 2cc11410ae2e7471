#pragma once
// What of an OBS frame the filter filters, format by format: its planes, how each is cut
// into the native library's samples, and which threshold each sample takes.
#include "filter_rule/sample_roles.h"

#include <media-io/video-io.h>

#include <vector>

namespace torvane::obs_filter {

enum class PartKind {
    Packed, // 32-bit words: one RGB pixel, two pixels of 4:2:2, or two Cb/Cr pairs
    Plane,  // one sample per column
    Pairs,  // 16-bit Cb/Cr pairs, filtered as a Cb plane and a Cr plane
};

struct FramePart {
    PartKind kind;
    int plane;             // index into obs_source_frame's data and linesize
    SampleRole roles[4];   // Packed: each byte's; Plane: roles[0]; Pairs: Cb, Cr
    int columnsPerPixels;  // the plane's columns for two frame pixels: 2, or 1 when halved
    int bytesPerColumn;    // 4 for packed pixels, 2 for 8-bit pairs, 1 or 2 for planes
    bool halfHeight;       // a plane of 4:2:0 chroma
    int bitDepth;          // the native library's, 8 to 16
    int valueBits;         // the significant bits, at the top of bitDepth
};

// The parts of a frame in `format`; empty for a format that passes unfiltered.
std::vector<FramePart> PartsOf(video_format format);

const char *FormatName(video_format format);

// A part's columns (pixels, pixel pairs or chroma pairs) and rows in a frame of
// width x height pixels, and its row's bytes.
int PartColumns(const FramePart &part, int width);
int PartRows(const FramePart &part, int height);
int PartRowBytes(const FramePart &part, int width);

} // namespace torvane::obs_filter
