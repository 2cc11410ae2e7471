#include "stripe_pool.h"

#include <chrono>

namespace torvane {
namespace {

// How long a thread waits awake for the next frame or for the other threads' stripes
// before it sleeps.
constexpr std::chrono::microseconds kAwakeWait{50};

constexpr uint64_t kStripeMask = 0xFFFF;

uint64_t NextStripe(uint64_t job) {
    return job & kStripeMask;
}
uint64_t StripesOf(uint64_t job) {
    return job >> 16 & kStripeMask;
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits awake until ready() or kAwakeWait has passed.
template <class Ready> void WaitAwake(const Ready &ready) {
    const auto until = std::chrono::steady_clock::now() + kAwakeWait;
    for (unsigned i = 1; !ready(); ++i) {
        Pause();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) {
            return;
        }
    }
}

} // namespace

StripePool::StripePool(int threads) {
    for (int i = 1; i < threads; ++i) {
        workers_.emplace_back([this] { WorkerLoop(); });
    }
}

StripePool::~StripePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true, std::memory_order_relaxed);
    }
    work_.notify_all();
    for (std::thread &worker : workers_) {
        worker.join();
    }
}

bool StripePool::HasOpenStripe() const {
    const uint64_t job = job_.load(std::memory_order_relaxed);
    return NextStripe(job) < StripesOf(job);
}

// The exchange fails when another thread took the stripe or a new job began: then the
// word is read again. Once it succeeds, the job cannot end before that stripe has.
bool StripePool::TakeStripe(int &stripe) {
    uint64_t job = job_.load(std::memory_order_acquire);
    while (NextStripe(job) < StripesOf(job)) {
        if (job_.compare_exchange_weak(job, job + 1, std::memory_order_acquire)) {
            stripe = int(NextStripe(job));
            return true;
        }
    }
    return false;
}

void StripePool::RunOpenStripes() {
    int stripe = 0;
    while (TakeStripe(stripe)) {
        (*task_)(stripe);
        if (unfinishedStripes_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so that the caller cannot miss it between its test and its wait.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_.notify_one();
        }
    }
}

void StripePool::WorkerLoop() {
    for (;;) {
        RunOpenStripes();
        WaitAwake([this] { return HasOpenStripe() || stopping_.load(std::memory_order_relaxed); });
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeping_;
        work_.wait(lock,
                   [this] { return stopping_.load(std::memory_order_relaxed) || HasOpenStripe(); });
        --sleeping_;
        if (stopping_.load(std::memory_order_relaxed)) {
            return;
        }
        // Waking a sleeping thread takes longer than many a stripe: each woken thread wakes
        // two more while stripes are left, so all are up after a few wake-ups in a row and
        // the caller starts on its own at once.
        const int wake = HasOpenStripe() ? (sleeping_ < 2 ? sleeping_ : 2) : 0;
        lock.unlock();
        for (int i = 0; i < wake; ++i) {
            work_.notify_one();
        }
    }
}

void StripePool::Run(int stripes, const std::function<void(int)> &task) {
    if (workers_.empty() || stripes <= 1) {
        for (int stripe = 0; stripe < stripes; ++stripe) {
            task(stripe);
        }
        return;
    }
    task_ = &task;
    unfinishedStripes_.store(stripes, std::memory_order_relaxed);
    const uint64_t number = (job_.load(std::memory_order_relaxed) >> 32) + 1;
    bool wake = false;
    {
        // Under the lock, so that a worker cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        job_.store(number << 32 | uint64_t(stripes) << 16, std::memory_order_release);
        wake = sleeping_ > 0;
    }
    if (wake) {
        work_.notify_one();
    }
    RunOpenStripes();
    auto finished = [this] { return unfinishedStripes_.load(std::memory_order_acquire) == 0; };
    WaitAwake(finished);
    if (!finished()) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, finished);
    }
    task_ = nullptr;
}

} // namespace torvane
