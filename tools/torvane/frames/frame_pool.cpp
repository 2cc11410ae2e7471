#include "frame_pool.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
}

namespace torvane::video_tool {

namespace {

// As FFmpeg lays out frames of its own: rows on 64-byte boundaries for SIMD, the height
// rounded up to 32 rows and a little room after each plane for code that reads past its end.
constexpr int kRowAlign = 64;
constexpr int kHeightAlign = 32;
constexpr size_t kPlanePadding = 128;

[[noreturn]] void OutOfMemory() {
    throw ToolError(kExitFailed, "out of memory");
}

} // namespace

void FramePool::MakePools(AVPixelFormat format, int width, int height) {
    format_ = AV_PIX_FMT_NONE; // until every pool is made
    int linesizes[4] = {};
    if (av_image_fill_linesizes(linesizes, format, width) < 0) {
        throw ToolError(kExitFailed, std::string("no frames of ") + FormatName(format));
    }
    ptrdiff_t strides[4] = {};
    for (int p = 0; p < 4; ++p) {
        linesizes_[p] = linesizes[p] > 0 ? FFALIGN(linesizes[p], kRowAlign) : linesizes[p];
        strides[p] = linesizes_[p];
    }
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, FFALIGN(height, kHeightAlign), strides) < 0) {
        throw ToolError(kExitFailed, std::string("no frames of ") + FormatName(format));
    }
    for (int p = 0; p < 4; ++p) {
        planes_[p].reset();
        if (sizes[p] > 0) {
            planes_[p].reset(av_buffer_pool_init(sizes[p] + kPlanePadding, nullptr));
            if (!planes_[p]) {
                OutOfMemory();
            }
        }
    }
    format_ = format;
    width_ = width;
    height_ = height;
}

Frame FramePool::Take(AVPixelFormat format, int width, int height) {
    if (format != format_ || width != width_ || height != height_) {
        MakePools(format, width, height);
    }
    Frame frame = NewFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    for (int p = 0; p < 4 && planes_[p]; ++p) {
        frame->buf[p] = av_buffer_pool_get(planes_[p].get());
        if (frame->buf[p] == nullptr) {
            OutOfMemory();
        }
        frame->data[p] = frame->buf[p]->data;
        frame->linesize[p] = linesizes_[p];
    }
    frame->extended_data = frame->data;
    return frame;
}

} // namespace torvane::video_tool
