#include "output_place.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace torvane::video_tool {

namespace {

// As the kernel gives up on a loop of links.
constexpr int kMostLinks = 40;

// Each link's target read relative to the link's folder; a name that is no link (or a
// link that cannot be read) is where the links end.
std::string WhereLinksEnd(std::string path) {
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::vector<char> target(PATH_MAX);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) {
            return path;
        }
        const std::string to(target.data(), size_t(length));
        path = to[0] == '/' ? to : FolderOf(path) + to;
    }
    return path;
}

} // namespace

std::string FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return path.substr(0, slash + 1);
}

OutputPlace FindOutputPlace(const std::string &given) {
    if (given == "-") {
        return {PlaceKind::StandardOutput, given};
    }
    // Through every link at once, as the kernel follows them: /dev/stdout ends at a pipe or
    // a terminal that no name of a link spells.
    struct stat info;
    if (stat(given.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return {PlaceKind::SpecialFile, given};
    }
    return {PlaceKind::PlainFile, WhereLinksEnd(given)};
}

void RefuseUnstreamable(const OutputPlace &place, const OutputChoice &choice,
                        const std::string &what) {
    if (place.kind == PlaceKind::PlainFile || choice.streams) {
        return;
    }
    const std::string where =
        place.kind == PlaceKind::StandardOutput ? "standard output" : place.path;
    throw ToolError(kExitUnwritableOutput, what + ": ." + choice.extension +
                                               " cannot be written front to back into " + where +
                                               "; .mkv and .nut can");
}

} // namespace torvane::video_tool
