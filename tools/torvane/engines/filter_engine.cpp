/*
 * Prepares the frame an engine writes its result into, taking the buffer from a pool and the time
 * stamps and other properties from the source.
 */
#include "filter_engine.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

namespace torvane::video_tool {

Frame BlankLike(const AVFrame &source, FramePool *pool) {
    Frame frame = pool->Take(AVPixelFormat(source.format), source.width, source.height);
    if (av_frame_copy_props(frame.get(), &source) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    return frame;
}

} // namespace torvane::video_tool
