#include "abandoned_temporaries.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

bool EndsWith(const char *text, size_t length, const char *end) {
    const size_t endLength = std::strlen(end);
    return length >= endLength && std::memcmp(text + length - endLength, end, endLength) == 0;
}

bool IsTemporaryName(const char *name) {
    const size_t length = std::strlen(name);
    const size_t tail =
        std::strlen(kTemporaryMark) + std::strlen(kTemporaryRandom) + std::strlen(kTemporaryEnd);
    return name[0] == '.' && length >= 1 + tail && EndsWith(name, length, kTemporaryEnd) &&
           std::memcmp(name + length - tail, kTemporaryMark, std::strlen(kTemporaryMark)) == 0;
}

// Locked here, so no run holds it; still the file of that name (not renamed meanwhile);
// and untouched long enough.
bool Abandoned(int folderFd, const char *name, int fd) {
    struct stat opened, named;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
           S_ISREG(opened.st_mode) &&
           std::time(nullptr) - opened.st_mtime > kAbandonedAfterSeconds &&
           fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

void RemoveAbandonedTemporaries(const std::string &folder) {
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const int folderFd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        const int fd =
            openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Removed while still locked, so no other run can take the name meanwhile.
        if (Abandoned(folderFd, entry->d_name, fd)) {
            unlinkat(folderFd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

} // namespace torvane::video_tool
