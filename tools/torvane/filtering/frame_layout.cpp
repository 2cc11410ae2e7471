#include "frame_layout.h"

#include "frames/closest_format.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

constexpr bool kBigEndianHost = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A subsampled plane's size: a partial block still has its sample.
int CeilShift(int size, int shift) {
    return (size + (1 << shift) - 1) >> shift;
}

bool UsableFlags(const AVPixFmtDescriptor &d) {
    const uint64_t refused = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                             AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT |
                             AV_PIX_FMT_FLAG_BAYER;
    if (d.flags & refused) {
        return false;
    }
    // Samples wider than a byte in the machine's own order only.
    const bool bigEndian = (d.flags & AV_PIX_FMT_FLAG_BE) != 0;
    return d.comp[0].depth <= 8 || bigEndian == kBigEndianHost;
}

bool DescribePacked(const AVPixFmtDescriptor &d, FrameLayout *layout) {
    if (!(d.flags & AV_PIX_FMT_FLAG_RGB) || (d.flags & AV_PIX_FMT_FLAG_PLANAR) ||
        d.nb_components < 3) {
        return false;
    }
    int offsetSum = 0;
    for (int i = 0; i < d.nb_components; ++i) {
        const AVComponentDescriptor &c = d.comp[i];
        if (c.plane != 0 || c.step != 4 || c.depth != 8 || c.shift != 0) {
            return false;
        }
        offsetSum += c.offset;
    }
    layout->packed = true;
    layout->redByte = d.comp[0].offset;
    layout->greenByte = d.comp[1].offset;
    layout->blueByte = d.comp[2].offset;
    layout->hasAlpha = d.nb_components == 4;
    // The four offsets are 0 to 3, so the byte left over (alpha or padding) is the rest.
    layout->untouchedByte = layout->hasAlpha ? d.comp[3].offset : 6 - offsetSum;
    return true;
}

SampleRole RoleOf(const AVPixFmtDescriptor &d, int component) {
    if (d.flags & AV_PIX_FMT_FLAG_RGB) {
        constexpr SampleRole rgb[] = {SampleRole::Red, SampleRole::Green, SampleRole::Blue,
                                      SampleRole::Untouched};
        return rgb[component];
    }
    if (d.nb_components <= 2) {
        return component == 0 ? SampleRole::Luma : SampleRole::Untouched;
    }
    constexpr SampleRole yuv[] = {SampleRole::Luma, SampleRole::Cb, SampleRole::Cr,
                                  SampleRole::Untouched};
    return yuv[component];
}

bool DescribePlanar(const AVPixFmtDescriptor &d, int width, int height, FrameLayout *layout) {
    if (d.nb_components == 0) {
        return false;
    }
    unsigned planesSeen = 0;
    for (int i = 0; i < d.nb_components; ++i) {
        const AVComponentDescriptor &c = d.comp[i];
        const int sampleBytes = c.depth > 8 ? 2 : 1;
        if (c.depth < 8 || c.depth > 16 || c.step != sampleBytes || c.offset != 0 || c.shift != 0 ||
            (planesSeen & (1u << c.plane))) {
            return false;
        }
        planesSeen |= 1u << c.plane;
        const bool chroma = !(d.flags & AV_PIX_FMT_FLAG_RGB) && (i == 1 || i == 2);
        PlaneLayout plane;
        plane.plane = c.plane;
        plane.role = RoleOf(d, i);
        plane.width = chroma ? CeilShift(width, d.log2_chroma_w) : width;
        plane.height = chroma ? CeilShift(height, d.log2_chroma_h) : height;
        plane.bitDepth = c.depth;
        layout->planes.push_back(plane);
        layout->hasAlpha = layout->hasAlpha || plane.role == SampleRole::Untouched;
    }
    return true;
}

} // namespace

bool DescribeFilterable(AVPixelFormat format, int width, int height, FrameLayout *layout) {
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(format);
    if (d == nullptr || !UsableFlags(*d)) {
        return false;
    }
    FrameLayout described;
    if (!DescribePacked(*d, &described) && !DescribePlanar(*d, width, height, &described)) {
        return false;
    }
    *layout = described;
    return true;
}

AVPixelFormat NearestFilterable(AVPixelFormat format) {
    FrameLayout unused;
    if (DescribeFilterable(format, 2, 2, &unused)) {
        return format;
    }
    std::vector<AVPixelFormat> candidates;
    for (const AVPixFmtDescriptor *d = av_pix_fmt_desc_next(nullptr); d != nullptr;
         d = av_pix_fmt_desc_next(d)) {
        const AVPixelFormat candidate = av_pix_fmt_desc_get_id(d);
        if (DescribeFilterable(candidate, 2, 2, &unused)) {
            candidates.push_back(candidate);
        }
    }
    return ClosestFormat(candidates, format);
}

const char *SampleRoleName(SampleRole role) {
    switch (role) {
    case SampleRole::Luma:
        return "Y";
    case SampleRole::Cb:
        return "U";
    case SampleRole::Cr:
        return "V";
    case SampleRole::Red:
        return "R";
    case SampleRole::Green:
        return "G";
    case SampleRole::Blue:
        return "B";
    case SampleRole::Untouched:
        return "A";
    }
    return "?";
}

} // namespace torvane::video_tool
