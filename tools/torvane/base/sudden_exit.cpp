#include "sudden_exit.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

// Files and children of one run: OUT, the mask and the stats file; frame_host or a Wine tool.
constexpr int kSlots = 8;

// A handler may run on any thread at any moment: a slot is filled before it is marked
// set, and only lock-free atomics are shared with the handler.
enum FileSlotState : int { kFree, kFilling, kSet };

struct FileSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads these");

FileSlot gFiles[kSlots];
std::atomic<pid_t> gChildren[kSlots];

} // namespace

void RemovedOnSuddenExit::Watch(const std::string &path) {
    Forget();
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gFiles[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(gFiles[i].path, path.c_str(), path.size() + 1);
            gFiles[i].state.store(kSet);
            slot_ = i;
            return;
        }
    }
}

void RemovedOnSuddenExit::Forget() {
    if (slot_ >= 0) {
        gFiles[slot_].state.store(kFree);
        slot_ = -1;
    }
}

void StoppedOnSuddenExit::Watch(pid_t child) {
    Forget();
    for (int i = 0; i < kSlots; ++i) {
        pid_t expected = 0;
        if (gChildren[i].compare_exchange_strong(expected, child)) {
            slot_ = i;
            return;
        }
    }
}

void StoppedOnSuddenExit::Forget() {
    if (slot_ >= 0) {
        gChildren[slot_].store(0);
        slot_ = -1;
    }
}

void UndoForSuddenExit() {
    for (FileSlot &file : gFiles) {
        if (file.state.load() == kSet) {
            unlink(file.path);
        }
    }
    for (std::atomic<pid_t> &child : gChildren) {
        const pid_t pid = child.load();
        if (pid > 0) {
            kill(pid, SIGTERM);
        }
    }
}

} // namespace torvane::video_tool
