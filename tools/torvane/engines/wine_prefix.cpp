#include "wine_prefix.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

constexpr int kPrefixTimeoutMs = 180 * 1000;

std::string PrefixPath() {
    const char *chosen = std::getenv("TORVANE_WINEPREFIX");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && *cache == '/') {
        return std::string(cache) + "/torvane/wine-prefix";
    }
    const char *home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        throw ToolError(kExitModuleEngine,
                        "no HOME for the Wine prefix: set TORVANE_WINEPREFIX to a folder");
    }
    return std::string(home) + "/.cache/torvane/wine-prefix";
}

void MakeFolders(const std::string &path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            throw ToolError(kExitModuleEngine,
                            "cannot make the folder " + part + ": " + std::strerror(errno));
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

// Written once wineboot has finished and the Wine server has saved the registry.
std::string ReadyMark(const std::string &prefix) {
    return prefix + "/torvane-ready";
}

bool PrefixReady(const std::string &prefix) {
    return access(ReadyMark(prefix).c_str(), F_OK) == 0;
}

// Runs a Wine tool in the prefix to its end; its exit status, or nothing on a time-out.
std::optional<int> RunWineTool(const std::vector<std::string> &arguments,
                               const std::string &prefix) {
    ChildProcess tool(arguments, WineEnvironment(prefix), false);
    const std::optional<int> status = tool.Wait(kPrefixTimeoutMs);
    ThrowIfStopped();
    return status;
}

// Holds an exclusive lock on a file beside the prefix while it is made.
class PrefixLock {
  public:
    explicit PrefixLock(const std::string &prefix) {
        const std::string path = prefix + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            throw ToolError(kExitModuleEngine, "cannot open " + path + ": " + std::strerror(errno));
        }
        // A signal breaks the wait off (EINTR) to be looked at; any other error is final.
        while (flock(fd_, LOCK_EX) != 0) {
            const int error = errno;
            if (error != EINTR || StopSignal() != 0) {
                close(fd_);
                ThrowIfStopped();
                throw ToolError(kExitModuleEngine,
                                "cannot lock " + path + ": " + std::strerror(error));
            }
        }
    }
    ~PrefixLock() { close(fd_); }
    PrefixLock(const PrefixLock &) = delete;
    PrefixLock &operator=(const PrefixLock &) = delete;

  private:
    int fd_ = -1;
};

} // namespace

std::string WineTemporaryFolder(const std::string &prefix) {
    return prefix + "-tmp";
}

std::vector<std::string> WineEnvironment(const std::string &prefix) {
    // No Mono or Gecko: their installers would ask on a display, and no window is needed.
    // Wine keeps its server's socket folder in TMPDIR, and leaves it there: beside the
    // prefix it is one folder reused by every run, not litter in the temporary folder.
    return {"WINEPREFIX=" + prefix, "WINEARCH=win32", "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=", "TMPDIR=" + WineTemporaryFolder(prefix)};
}

std::string EnsureWinePrefix() {
    const std::string prefix = PrefixPath();
    if (PrefixReady(prefix)) {
        MakeFolders(WineTemporaryFolder(prefix));
        return prefix;
    }
    const size_t slash = prefix.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        MakeFolders(prefix.substr(0, slash));
    }
    PrefixLock lock(prefix);
    if (PrefixReady(prefix)) {
        return prefix; // another run made it while we waited
    }
    MakeFolders(WineTemporaryFolder(prefix));
    Note("making the Wine prefix " + prefix + " (once; later runs reuse it)");
    std::optional<int> status = RunWineTool({"wineboot", "-i"}, prefix);
    // The registry reaches the disk when the prefix's server ends, a few seconds later.
    if (status && *status == 0) {
        status = RunWineTool({"wineserver", "-w"}, prefix);
    }
    if (!status || *status != 0) {
        throw ToolError(kExitModuleEngine, "making the Wine prefix " + prefix + " failed" +
                                               (status ? " (status " + std::to_string(*status) + ")"
                                                       : " (it took more than 3 minutes)"));
    }
    const int mark = open(ReadyMark(prefix).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark < 0) {
        throw ToolError(kExitModuleEngine, "cannot write into the Wine prefix " + prefix);
    }
    close(mark);
    return prefix;
}

} // namespace torvane::video_tool
