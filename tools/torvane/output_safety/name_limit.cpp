#include "name_limit.h"

#include <climits>
#include <unistd.h>

namespace torvane::video_tool {

size_t NameLimit(const std::string &folder) {
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : size_t(NAME_MAX);
}

std::string Shortened(const std::string &name, size_t room) {
    if (name.size() <= room) {
        return name;
    }
    size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

} // namespace torvane::video_tool
