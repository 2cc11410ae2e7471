#pragma once
// The filter behind the front end: frames go in in decoding order and come out filtered,
// in the same order, now or a few frames later (for an engine in another process, or one
// that waits for the frames after a frame).
#include "frames/av_handles.h"
#include "frames/frame_pool.h"

#include <vector>

namespace torvane::video_tool {

struct FilteredFrame {
    Frame source;   // the frame as it went in
    Frame filtered; // same format, size and properties
};

class FilterEngine {
  public:
    virtual ~FilterEngine() = default;
    // Takes a frame; appends to *ready every frame whose filtering has finished.
    virtual void Push(Frame source, std::vector<FilteredFrame> *ready) = 0;
    // After the last frame: appends every frame still in the works.
    virtual void Finish(std::vector<FilteredFrame> *ready) = 0;
};

// A writable frame of the source's format and size from *pool, with the source's properties;
// its samples are whatever the pool's buffer held: every one is to be written.
Frame BlankLike(const AVFrame &source, FramePool *pool);

} // namespace torvane::video_tool
