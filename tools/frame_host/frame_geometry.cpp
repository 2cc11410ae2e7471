/*
 * Checks a frame's sides, row padding and total size in that order and reports the first that is
 * out of range.
 */
#include "frame_geometry.h"

namespace torvane::frame_host {

using namespace torvane::command_line;

bool CheckFrameGeometry(const FrameGeometry &g, std::string *error) {
    if (g.width < 1 || g.width > kMaxFrameSide || g.height < 1 || g.height > kMaxFrameSide) {
        *error = "frame sides must be 1 to " + std::to_string(kMaxFrameSide) + " pixels";
        return false;
    }
    if (g.pad < 0 || g.pad > kMaxRowPadding) {
        *error = "row padding must be 0 to " + std::to_string(kMaxRowPadding) + " pixels";
        return false;
    }
    // Widened to 64 bits before multiplying, since the product can pass INT32_MAX: a 32768-pixel
    // stride and 16384 rows at 4 bytes a pixel make 2147483648, one too many.
    const int64_t paddedBytes = int64_t(StridePixels(g)) * g.height * 4;
    if (paddedBytes > INT32_MAX) {
        *error = "a frame of " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                 " with " + std::to_string(g.pad) + " pixels of row padding needs more than 2 GiB";
        return false;
    }
    return true;
}

} // namespace torvane::frame_host
