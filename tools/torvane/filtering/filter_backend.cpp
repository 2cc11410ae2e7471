#include "filter_backend.h"

#include "run/exit_status.h"
#include "run/tool_error.h"

namespace torvane::video_tool {

Frame BlankLike(const AVFrame &source) {
    Frame frame = NewFrame();
    frame->format = source.format;
    frame->width = source.width;
    frame->height = source.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    av_frame_copy_props(frame.get(), &source);
    return frame;
}

} // namespace torvane::video_tool
