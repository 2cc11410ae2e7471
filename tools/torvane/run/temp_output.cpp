#include "temp_output.h"

#include "exit_status.h"
#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace torvane::video_tool {

namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return path.substr(0, slash + 1);
}

} // namespace

TempOutput::TempOutput(const std::string &finalPath) : finalPath_(finalPath) {
    struct stat info;
    if (stat(finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw ToolError(kExitUnwritableOutput, finalPath + " is a folder");
    }
    // Hidden, and marked as ours, so a crash leaves a name that says what it is.
    const std::string folder = FolderOf(finalPath);
    const std::string name = finalPath.substr(folder.size());
    std::string pattern = folder + "." + name + ".torvane-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        throw ToolError(kExitUnwritableOutput, "cannot write into the folder of " + finalPath +
                                                   ": " + std::strerror(errno));
    }
    close(fd);
    tempPath_ = buffer.data();
    removedOnSuddenExit_.Watch(tempPath_);
}

TempOutput::~TempOutput() {
    if (!committed_) {
        std::remove(tempPath_.c_str());
    }
}

void TempOutput::Commit() {
    // mkstemp made the file 0600; give it what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(tempPath_.c_str(), 0666 & ~mask);
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        throw ToolError(kExitUnwritableOutput, "cannot rename the finished file to " + finalPath_ +
                                                   ": " + std::strerror(errno));
    }
    removedOnSuddenExit_.Forget();
    committed_ = true;
}

} // namespace torvane::video_tool
