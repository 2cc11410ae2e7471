/*
 * Moves one frame at a time through a descriptor, looping because a single _read or _write may
 * transfer less than asked.
 */
#include "raw_frame_io.h"

#include <io.h>

namespace torvane::frame_host {

namespace {
// The C runtime counts in unsigned int; stay well inside it.
constexpr size_t kLargestTransfer = size_t(1) << 30;
} // namespace

FrameReadStatus ReadWholeFrame(int fd, uint8_t *frame, size_t frameBytes, size_t *bytesRead) {
    size_t done = 0;
    while (done < frameBytes) {
        // The cap also keeps the count within the int that _read returns: a 1.5 GiB frame takes at
        // least two calls.
        const size_t want =
            frameBytes - done < kLargestTransfer ? frameBytes - done : kLargestTransfer;
        const int got = _read(fd, frame + done, unsigned(want));
        if (got < 0) {
            *bytesRead = done;
            return FrameReadStatus::Failed;
        }
        // Zero bytes means the end of the input; only done tells a clean end from a cut frame.
        if (got == 0) {
            *bytesRead = done;
            return done == 0 ? FrameReadStatus::End : FrameReadStatus::ShortFrame;
        }
        done += size_t(got);
    }
    *bytesRead = done;
    return FrameReadStatus::Frame;
}

bool WriteWholeFrame(int fd, const uint8_t *frame, size_t frameBytes) {
    size_t done = 0;
    while (done < frameBytes) {
        const size_t want =
            frameBytes - done < kLargestTransfer ? frameBytes - done : kLargestTransfer;
        const int put = _write(fd, frame + done, unsigned(want));
        // Zero counts as failure too, or the loop could spin without progress.
        if (put <= 0) {
            return false;
        }
        done += size_t(put);
    }
    return true;
}

} // namespace torvane::frame_host
