#include "output_lock.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace torvane::video_tool::batch {

namespace {

// FNV-1a over the output's path under OUTDIR, kept to 62 bits so that every place is an
// offset the file systems take.
long long PlaceOf(const std::string &outDir, const std::string &output) {
    const std::string key =
        std::filesystem::path(output).lexically_relative(outDir).lexically_normal().string();
    uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<long long>(hash >> 2);
}

// An open file description's lock where the kernel has them (Linux 3.15 on), else the
// process's: the file is opened once per task, so the two behave alike here.
int SetLock(int fd, short type, long long place) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(place);
    lock.l_len = 1;
#ifdef F_OFD_SETLK
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return -1;
    }
#endif
    return fcntl(fd, F_SETLK, &lock);
}

} // namespace

std::string LockFilePath(const std::string &outDir) {
    return (std::filesystem::path(outDir) / ".batch.locks").string();
}

OutputLocks::OutputLocks(const std::string &outDir)
    : outDir_(outDir), fd_(open(LockFilePath(outDir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
}

OutputLocks::~OutputLocks() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool OutputLocks::Hold(const std::string &output) {
    Release();
    if (fd_ < 0) {
        return true;
    }
    const long long place = PlaceOf(outDir_, output);
    if (SetLock(fd_, F_WRLCK, place) == 0) {
        held_ = place;
        return true;
    }
    // Held by another task; any other failure is a file system without locks.
    return errno != EACCES && errno != EAGAIN;
}

void OutputLocks::Release() {
    if (fd_ >= 0 && held_ >= 0) {
        SetLock(fd_, F_UNLCK, held_);
    }
    held_ = -1;
}

} // namespace torvane::video_tool::batch
