#include "frame_converter.h"

#include "run/exit_status.h"
#include "run/tool_error.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

FrameConverter::FrameConverter(int width, int height, AVPixelFormat from, AVPixelFormat to,
                               AVColorSpace matrix, AVColorRange range)
    : width_(width), height_(height), to_(to) {
    context_.reset(sws_getContext(width, height, from, width, height, to,
                                  SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT,
                                  nullptr, nullptr, nullptr));
    if (!context_) {
        throw ToolError(kExitUnsupportedFormat, std::string("no conversion from ") +
                                                    av_get_pix_fmt_name(from) + " to " +
                                                    av_get_pix_fmt_name(to));
    }
    // YUV to RGB by the stream's own matrix and range, not BT.601's by default.
    const int table = matrix == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(matrix);
    const int *coefficients = sws_getCoefficients(table);
    const int fullRange = range == AVCOL_RANGE_JPEG ? 1 : 0;
    int *inTable = nullptr, *outTable = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context_.get(), &inTable, &srcRange, &outTable, &dstRange,
                                 &brightness, &contrast, &saturation) >= 0) {
        sws_setColorspaceDetails(context_.get(), coefficients, fullRange, coefficients, dstRange,
                                 brightness, contrast, saturation);
    }
}

Frame FrameConverter::Convert(const AVFrame &source) {
    Frame converted = converted_.Take(to_, width_, height_);
    sws_scale(context_.get(), source.data, source.linesize, 0, height_, converted->data,
              converted->linesize);
    av_frame_copy_props(converted.get(), &source);
    return converted;
}

} // namespace torvane::video_tool
