#include "frame_size.h"

#include <cerrno>
#include <cstdlib>

namespace torvane::command_line {

namespace {

// Reads a decimal side from 1 to kMaxFrameSide; `end` receives the first unread character.
bool ParseSide(const char *text, int32_t &side, const char *&end) {
    if (*text < '0' || *text > '9') {
        return false;
    }
    char *stop = nullptr;
    errno = 0;
    const long value = std::strtol(text, &stop, 10);
    if (errno != 0 || value < 1 || value > kMaxFrameSide) {
        return false;
    }
    side = int32_t(value);
    end = stop;
    return true;
}

} // namespace

bool ParseFrameSize(const char *text, FrameSize &size) {
    FrameSize parsed;
    const char *rest = nullptr;
    if (!ParseSide(text, parsed.width, rest) || *rest != 'x') {
        return false;
    }
    if (!ParseSide(rest + 1, parsed.height, rest) || *rest != '\0') {
        return false;
    }
    size = parsed;
    return true;
}

} // namespace torvane::command_line
