#include "frame_converter.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

bool IsRgb(AVPixelFormat format) {
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(format);
    return d != nullptr && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// swscale's coefficients for a matrix: BT.601's when none is given.
const int *Coefficients(AVColorSpace matrix) {
    return sws_getCoefficients(
        matrix == AVCOL_SPC_UNSPECIFIED || matrix == AVCOL_SPC_RGB ? SWS_CS_DEFAULT : int(matrix));
}

} // namespace

ColourTags TagsAfterConversion(AVPixelFormat from, AVPixelFormat to, ColourTags before) {
    if (IsRgb(to) && !IsRgb(from)) {
        return {AVCOL_SPC_RGB, AVCOL_RANGE_JPEG};
    }
    if (!IsRgb(to) && IsRgb(from)) {
        return {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG};
    }
    return before;
}

FrameConverter::FrameConverter(int width, int height, AVPixelFormat from, AVPixelFormat to,
                               AVColorSpace matrix, AVColorRange range)
    : width_(width), height_(height), to_(to),
      tags_(TagsAfterConversion(from, to, ColourTags{matrix, range})) {
    context_.reset(sws_getContext(width, height, from, width, height, to,
                                  SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT,
                                  nullptr, nullptr, nullptr));
    if (!context_) {
        throw ToolError(kExitUnsupportedFormat, std::string("no conversion from ") +
                                                    av_get_pix_fmt_name(from) + " to " +
                                                    av_get_pix_fmt_name(to));
    }
    // YUV read by the stream's own matrix and range, and written by the ones its tags will
    // say, not BT.601 and swscale's guess of the range. RGB is full range.
    const bool fullIn = IsRgb(from) || range == AVCOL_RANGE_JPEG;
    const bool fullOut = IsRgb(to) || tags_.range == AVCOL_RANGE_JPEG;
    int *inTable = nullptr, *outTable = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context_.get(), &inTable, &srcRange, &outTable, &dstRange,
                                 &brightness, &contrast, &saturation) >= 0) {
        sws_setColorspaceDetails(context_.get(), Coefficients(matrix), fullIn ? 1 : 0,
                                 Coefficients(tags_.matrix), fullOut ? 1 : 0, brightness, contrast,
                                 saturation);
    }
}

Frame FrameConverter::Convert(const AVFrame &source) {
    Frame converted = converted_.Take(to_, width_, height_);
    // swscale gives the rows it wrote: all of them, or an error.
    const int rows = sws_scale(context_.get(), source.data, source.linesize, 0, height_,
                               converted->data, converted->linesize);
    if (rows != height_) {
        throw ToolError(kExitFailed, std::string("converting a frame from ") +
                                         av_get_pix_fmt_name(AVPixelFormat(source.format)) +
                                         " to " + av_get_pix_fmt_name(to_) + " failed" +
                                         (rows < 0 ? ": " + AvErrorText(rows) : ""));
    }
    if (av_frame_copy_props(converted.get(), &source) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    converted->colorspace = tags_.matrix;
    converted->color_range = tags_.range;
    return converted;
}

} // namespace torvane::video_tool
