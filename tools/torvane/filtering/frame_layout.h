#pragma once
// Which pixel formats the native library filters as they are, and how their samples lie:
// planar YUV, RGB and gray of 8 to 16 bits (native byte order), each component in a plane
// of its own, and packed 32-bit RGB in any byte order.
#include "filter_rule/sample_roles.h"

#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace torvane::video_tool {

struct PlaneLayout {
    int plane; // index into AVFrame::data
    SampleRole role;   // Untouched: an alpha plane
    int width, height; // in samples
    int bitDepth;      // 8: uint8_t samples; 9 to 16: uint16_t
};

struct FrameLayout {
    bool packed = false; // one plane of 32-bit pixels
    // Packed only: the byte offset of red, green and blue in a pixel, and of the byte the
    // filter leaves alone (alpha or padding).
    int redByte = 0, greenByte = 0, blueByte = 0, untouchedByte = 0;
    bool hasAlpha = false;
    std::vector<PlaneLayout> planes; // planar only, alpha included
};

// False for a format the native library cannot take as it is.
bool DescribeFilterable(AVPixelFormat format, int width, int height, FrameLayout *layout);

// The filterable format that loses least from format; format itself when filterable.
// AV_PIX_FMT_NONE when nothing fits.
AVPixelFormat NearestFilterable(AVPixelFormat format);

const char *SampleRoleName(SampleRole role); // "Y", "U", "V", "R", "G", "B", "A"

} // namespace torvane::video_tool
