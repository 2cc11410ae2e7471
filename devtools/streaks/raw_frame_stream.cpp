#include "raw_frame_stream.h"

namespace torvane::streaks {

FrameReadResult ReadRawFrame(std::FILE *in, void *frame, size_t frameBytes) {
    // fread may return less than asked from a pipe before the end; keep reading.
    auto *bytes = static_cast<unsigned char *>(frame);
    size_t got = 0;
    while (got < frameBytes) {
        const size_t n = std::fread(bytes + got, 1, frameBytes - got, in);
        if (n == 0) {
            break;
        }
        got += n;
    }
    if (got == frameBytes) {
        return {FrameReadStatus::Frame, got};
    }
    if (std::ferror(in)) {
        return {FrameReadStatus::Failed, got};
    }
    return {got == 0 ? FrameReadStatus::End : FrameReadStatus::ShortFrame, got};
}

bool WriteRawFrame(std::FILE *out, const void *frame, size_t frameBytes) {
    return std::fwrite(frame, 1, frameBytes, out) == frameBytes;
}

} // namespace torvane::streaks
