#pragma once
// A GStreamer video frame as the native library takes it, format by format: planar formats
// as their planes lie in the buffer; semi-planar and packed YUV (NV12, P010, YUY2, UYVY,
// v210) split into planes of their own, Y, Cb and Cr, and put back after filtering (nothing is
// lost either way); packed 32-bit RGB as its one plane of pixels.
#include "filter_rule/sample_roles.h"

#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane::gst_element {

struct PlaneView {
    uint8_t *data = nullptr;
    ptrdiff_t stride = 0;
    int width = 0, height = 0; // in samples (pixels for packed RGB)
    int bitDepth = 8;          // 8: uint8_t samples; 9 to 16: uint16_t
    SampleRole role = SampleRole::Luma;
    int shiftX = 0, shiftY = 0; // chroma: how often halved from the luma's columns and rows
};

struct FrameView {
    bool packed = false; // one plane of 32-bit RGB pixels, roles by byte below
    SampleRole byteRoles[4] = {};
    int planeCount = 0;
    PlaneView planes[3];
};

// Whether the format is split into planes of its own (and put back) rather than taken as
// its planes lie.
bool IsSplit(GstVideoFormat format);
bool IsFilterable(GstVideoFormat format);

// The bytes of the planes a split frame of this size needs, 0 for the others.
size_t SplitBytes(const GstVideoInfo &info);

// The frame's view: its own planes, or for a split format its samples copied into `split`
// (at least SplitBytes, 8-byte aligned). False for a format not filterable.
bool ViewOf(const GstVideoFrame &frame, uint8_t *split, FrameView *view);
// A view of the same layout as ViewOf gives, into `split`, its samples not set: the filter's
// destination for a split format.
void EmptyViewOf(const GstVideoInfo &info, uint8_t *split, FrameView *view);
// A split view's samples back into the frame in its own format.
void PutBack(const FrameView &view, GstVideoFrame *frame);

} // namespace torvane::gst_element
