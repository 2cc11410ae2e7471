#include "temp_output.h"

#include "abandoned_temporaries.h"
#include "base/exit_status.h"
#include "base/tool_error.h"
#include "name_limit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace torvane::video_tool {

TempOutput::TempOutput(const std::string &given) : place_(FindOutputPlace(given)) {
    struct stat info;
    if (stat(given.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw ToolError(kExitUnwritableOutput, given + " is a folder");
    }
    if (place_.kind != PlaceKind::PlainFile) {
        tempPath_ = place_.path;
        return;
    }
    finalPath_ = place_.path;
    const std::string &finalPath = finalPath_;
    const std::string folder = FolderOf(finalPath);
    RemoveAbandonedTemporaries(folder);
    // Hidden, and marked as ours, so a crash leaves a name that says what it is; the mark
    // and the random part always fit, the name of the final file as much as fits.
    const std::string name = finalPath.substr(folder.size());
    const size_t fixed = 1 + std::strlen(kTemporaryMark) + std::strlen(kTemporaryRandom) +
                         std::strlen(kTemporaryEnd);
    const size_t limit = NameLimit(folder);
    const std::string pattern = folder + "." + Shortened(name, limit > fixed ? limit - fixed : 0) +
                                kTemporaryMark + kTemporaryRandom + kTemporaryEnd;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), int(std::strlen(kTemporaryEnd)), O_CLOEXEC);
    if (fd < 0) {
        throw ToolError(kExitUnwritableOutput, "cannot write into the folder of " + finalPath +
                                                   ": " + std::strerror(errno));
    }
    tempPath_ = buffer.data();
    removedOnSuddenExit_.Watch(tempPath_);
    // At once: until it is locked, only its age keeps another run from taking it for a
    // leftover. On a file system without locks the run goes on: no other run can lock
    // the file there either, so none takes it for a leftover.
    flock(fd, LOCK_EX | LOCK_NB);
    lockedFd_ = fd;
}

TempOutput::~TempOutput() {
    if (place_.kind == PlaceKind::PlainFile && !committed_) {
        std::remove(tempPath_.c_str());
    }
    if (lockedFd_ >= 0) {
        close(lockedFd_);
    }
}

void TempOutput::Commit() {
    if (place_.kind != PlaceKind::PlainFile) {
        return;
    }
    // mkstemp made the file 0600; give it what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(lockedFd_, 0666 & ~mask);
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        throw ToolError(kExitUnwritableOutput, "cannot rename the finished file to " + finalPath_ +
                                                   ": " + std::strerror(errno));
    }
    removedOnSuddenExit_.Forget();
    committed_ = true;
    close(lockedFd_);
    lockedFd_ = -1;
}

} // namespace torvane::video_tool
