#pragma once
// How reading one whole raw frame from a stream, a pipe or a file ended, for every program
// that reads frames one at a time.

namespace torvane::raw_frames {

enum class FrameReadStatus {
    Frame,      // a whole frame was read
    End,        // the input ended cleanly between frames
    ShortFrame, // the input ended inside a frame
    Failed,     // the input reported a read error
};

} // namespace torvane::raw_frames
