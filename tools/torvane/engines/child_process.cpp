/*
 * Starts a program with fork and execvp from argument and environment arrays built beforehand, and
 * learns through a close-on-exec pipe whether the exec worked. The constructor therefore returns
 * only once the program is running, or throws with the child already reaped. Wait and Stop both
 * hand a reaped child's status to Reaped; once status_ is set, neither touches the process id
 * again, since the system may give that number to another process.
 */
#include "child_process.h"

#include "base/exit_status.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace torvane::video_tool {

namespace {

constexpr int kPipeBytes = 1 << 20;

// Sets the descriptor to -1 so that closing twice, as CloseInput and then the destructor do, does
// nothing the second time; by then the number could belong to another open file.
void CloseFd(int *fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

int StatusOf(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return WIFSIGNALED(raw) ? SignalStatus(WTERMSIG(raw)) : 1;
}

// The pointers lead into the strings themselves, so texts must outlive them and stay unchanged
// until exec; the null at the end is how exec finds where the array stops.
std::vector<char *> Pointers(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (std::string &text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment, bool pipes) {
    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string &extra : environment) {
            const size_t equals = extra.find('=');
            // Compares the name together with its '=': an extra "A=1" replaces "A=0" but leaves
            // "AB=2" alone. Each extra entry needs its '='.
            if (text.compare(0, equals + 1, extra, 0, equals + 1) == 0) {
                replaced = true;
            }
        }
        if (!replaced) {
            environmentTexts.push_back(text);
        }
    }
    environmentTexts.insert(environmentTexts.end(), environment.begin(), environment.end());
    std::vector<char *> argv = Pointers(argumentTexts);
    std::vector<char *> envp = Pointers(environmentTexts);

    // Close-on-exec rids the child of every end except the copies dup2 makes, which do not inherit
    // the flag. Otherwise the child would keep the write end of its own input open and never see
    // that input end.
    int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1}, execFailure[2] = {-1, -1};
    if ((pipes && (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)) ||
        pipe2(execFailure, O_CLOEXEC) != 0) {
        throw ToolError(kExitModuleEngine,
                        std::string("cannot make pipes: ") + std::strerror(errno));
    }
    // The program by its search path, as a shell would find it, but without one.
    std::string program = arguments[0];
    pid_ = fork();
    if (pid_ < 0) {
        throw ToolError(kExitModuleEngine,
                        std::string("cannot start a process: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        if (pipes) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
        } else {
            const int nowhere = open("/dev/null", O_RDWR);
            dup2(nowhere, STDIN_FILENO);
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        // Signals as a fresh program has them: our handlers do not survive exec anyway,
        // but ignored SIGPIPE would.
        signal(SIGPIPE, SIG_DFL);
        environ = envp.data();
        execvp(program.c_str(), argv.data());
        const int error = errno;
        // Only a failed exec gets here: the parent receives errno as one int. After a successful
        // exec the pipe just closes, and the parent reads 0 bytes.
        ssize_t ignored = write(execFailure[1], &error, sizeof error);
        (void)ignored;
        // _exit rather than exit, so that the exit handlers and unflushed output copied from the
        // parent do not run a second time here.
        _exit(127);
    }
    stoppedOnSuddenExit_.Watch(pid_);
    // Our copy of the write end has to go before the read below, which would otherwise wait for
    // ever for the end of file that means success.
    close(execFailure[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = read(execFailure[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(execFailure[0]);
    if (pipes) {
        // With the child's ends closed on our side, reading outputFd_ reports end of file once the
        // child is gone.
        close(toChild[0]);
        close(fromChild[1]);
        inputFd_ = toChild[1];
        outputFd_ = fromChild[0];
        fcntl(inputFd_, F_SETFL, fcntl(inputFd_, F_GETFL) | O_NONBLOCK);
        fcntl(outputFd_, F_SETFL, fcntl(outputFd_, F_GETFL) | O_NONBLOCK);
        // Whole frames at a time rather than 64 KiB: fewer wake-ups on both sides (the
        // system may grant less; any size works).
        fcntl(inputFd_, F_SETPIPE_SZ, kPipeBytes);
        fcntl(outputFd_, F_SETPIPE_SZ, kPipeBytes);
    }
    // A whole int means that exec failed. The destructor does not run for a constructor that
    // throws, so the child is reaped and the pipes are closed here.
    if (got == sizeof childError) {
        waitpid(pid_, nullptr, 0);
        stoppedOnSuddenExit_.Forget();
        pid_ = -1;
        CloseFd(&inputFd_);
        CloseFd(&outputFd_);
        throw ToolError(kExitModuleEngine,
                        "cannot run " + program + ": " + std::strerror(childError));
    }
}

ChildProcess::~ChildProcess() {
    CloseFd(&inputFd_);
    CloseFd(&outputFd_);
    if (pid_ > 0 && !status_) {
        Stop();
    }
}

void ChildProcess::CloseInput() {
    CloseFd(&inputFd_);
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
    if (status_ || pid_ <= 0) {
        return status_;
    }
    // Checks before it sleeps, so a timeout of 0 is a single look at the child without any delay.
    for (int waited = 0;; waited += 10) {
        int raw = 0;
        const pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            Reaped(raw);
            return status_;
        }
        if (waited >= timeoutMs || StopSignal() != 0) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::Stop() {
    if (pid_ <= 0 || status_) {
        return;
    }
    kill(pid_, SIGTERM);
    for (int waited = 0; waited < 1000; waited += 10) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            Reaped(raw);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    Reaped(raw);
}

void ChildProcess::Reaped(int rawStatus) {
    status_ = StatusOf(rawStatus);
    // Forgotten only after waitpid has reaped the child: until then the process id cannot be
    // reused, and a sudden exit should still end it.
    stoppedOnSuddenExit_.Forget();
}

} // namespace torvane::video_tool
