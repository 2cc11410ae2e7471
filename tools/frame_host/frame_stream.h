#pragma once
// The frame loop: whole raw frames in, each through the module, filtered frames out.
#include "filter_session.h"
#include "frame_geometry.h"

#include <cstdint>
#include <string>

namespace torvane::frame_host {

struct StreamOptions {
    FrameGeometry geometry;
    int64_t frameLimit = -1; // -1: until the input ends
    bool progress = false;
    int64_t expectedFrames = 0;
    bool timePass = false;
};

enum class StreamOutcome { Done, ShortInput, ReadFailed, WriteFailed, OutOfMemory };

struct StreamResult {
    StreamOutcome outcome = StreamOutcome::Done;
    int64_t frames = 0;         // frames filtered and written
    size_t shortFrameBytes = 0; // bytes of the incomplete frame, for ShortInput
    double passSeconds = 0.0;   // inside the module's frame calls
    double streamSeconds = 0.0;
};

StreamResult StreamFrames(const FilterSession &session, int inFd, int outFd,
                          const StreamOptions &options);

// What went wrong, for the error message; empty for Done.
std::string DescribeStreamFailure(const StreamResult &result, size_t frameBytes);

} // namespace torvane::frame_host
