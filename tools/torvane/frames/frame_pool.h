#pragma once
// Frames whose planes are used again: each plane's buffer goes back to the pool when the last
// reference to it drops (the encoder may keep frames a while), instead of new memory, and its
// page faults, for every frame.
#include "av_handles.h"

#include <array>
#include <cstddef>
#include <memory>

extern "C" {
#include <libavutil/buffer.h>
}

namespace torvane::video_tool {

class FramePool {
  public:
    // A writable frame of this format and size, its planes' contents left from earlier use.
    // A pool made for another format or size is let go (its frames stay valid).
    // Throws ToolError (kExitFailed) when memory runs out.
    Frame Take(AVPixelFormat format, int width, int height);

  private:
    struct BufferPoolFree {
        void operator()(AVBufferPool *pool) const { av_buffer_pool_uninit(&pool); }
    };
    using BufferPool = std::unique_ptr<AVBufferPool, BufferPoolFree>;

    void MakePools(AVPixelFormat format, int width, int height);

    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0, height_ = 0;
    std::array<int, 4> linesizes_{};
    std::array<BufferPool, 4> planes_; // none for a plane the format lacks
};

} // namespace torvane::video_tool
