/*
 * Settles on one path for frame_host.exe and checks that it can be read. A path named by the
 * option or the variable is final: if it is wrong the search ends in an error, rather than quietly
 * running another copy.
 */
#include "frame_host_location.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

std::string InstalledBesideUs() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return std::string();
    }
    // readlink writes no terminating null, so the string is built from the length it returns.
    std::string path(self, size_t(length));
    const size_t slash = path.find_last_of('/');
    // For /opt/bin/torvane this gives /opt/bin/../lib/torvane/frame_host.exe.
    return path.substr(0, slash) + "/../lib/torvane/frame_host.exe";
}

} // namespace

std::string FindFrameHost(const std::string &option) {
    std::string tried;
    std::string candidate = option;
    if (candidate.empty()) {
        const char *named = std::getenv("TORVANE_FRAME_HOST");
        candidate = named != nullptr ? named : "";
    }
    if (!candidate.empty()) {
        if (access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
        throw ToolError(kExitModuleEngine, "no frame_host.exe at " + candidate);
    }
    candidate = InstalledBesideUs();
    if (!candidate.empty() && access(candidate.c_str(), R_OK) == 0) {
        return candidate;
    }
    throw ToolError(kExitModuleEngine,
                    "no frame_host.exe at " + candidate +
                        ": give --host or set TORVANE_FRAME_HOST (the 32-bit Windows build "
                        "makes it, with VideoTorvane.prm beside it)");
}

} // namespace torvane::video_tool
