#include "frame_geometry.h"

#include <cstdlib>

namespace {

bool ParseSide(const std::string &text, int32_t *side) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxFrameSide) {
        return false;
    }
    *side = value;
    return true;
}

} // namespace

bool ParseFrameSize(const std::string &text, FrameGeometry *geometry) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    FrameGeometry parsed = *geometry;
    if (!ParseSide(text.substr(0, x), &parsed.width) ||
        !ParseSide(text.substr(x + 1), &parsed.height)) {
        return false;
    }
    *geometry = parsed;
    return true;
}

bool CheckFrameGeometry(const FrameGeometry &g, std::string *error) {
    if (g.width < 1 || g.width > kMaxFrameSide || g.height < 1 || g.height > kMaxFrameSide) {
        *error = "frame sides must be 1 to " + std::to_string(kMaxFrameSide) + " pixels";
        return false;
    }
    if (g.pad < 0 || g.pad > kMaxRowPadding) {
        *error = "row padding must be 0 to " + std::to_string(kMaxRowPadding) + " pixels";
        return false;
    }
    const int64_t paddedBytes = int64_t(StridePixels(g)) * g.height * 4;
    if (paddedBytes > INT32_MAX) {
        *error = "a frame of " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                 " with " + std::to_string(g.pad) + " pixels of row padding needs more than 2 GiB";
        return false;
    }
    return true;
}
