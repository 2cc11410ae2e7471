#include "stripe_pool.h"

#include <chrono>

namespace torvane {
namespace {

// How long a thread waits awake for the next frame or for the other threads' stripes
// before it sleeps.
constexpr std::chrono::microseconds kAwakeWait{50};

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
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread &worker : workers_) {
        worker.join();
    }
}

// Stripes are taken under the lock, so a thread only ever runs a stripe of the job in
// progress, and the job cannot end before that stripe has.
void StripePool::RunOpenStripes(std::unique_lock<std::mutex> &lock) {
    while (HasOpenStripe()) {
        const int stripe = nextStripe_++;
        openStripes_.store(HasOpenStripe(), std::memory_order_relaxed);
        const std::function<void(int)> &task = *task_;
        lock.unlock();
        task(stripe);
        lock.lock();
        if (++finishedStripes_ == stripes_) {
            jobFinished_.store(true, std::memory_order_release);
            finished_.notify_all();
        }
    }
}

void StripePool::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!stopping_ && !HasOpenStripe()) {
            lock.unlock();
            WaitAwake([this] { return openStripes_.load(std::memory_order_relaxed); });
            lock.lock();
            work_.wait(lock, [this] { return stopping_ || HasOpenStripe(); });
        }
        if (stopping_) {
            return;
        }
        RunOpenStripes(lock);
    }
}

void StripePool::Run(int stripes, const std::function<void(int)> &task) {
    if (workers_.empty() || stripes <= 1) {
        for (int stripe = 0; stripe < stripes; ++stripe) {
            task(stripe);
        }
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &task;
    stripes_ = stripes;
    nextStripe_ = 0;
    finishedStripes_ = 0;
    jobFinished_.store(false, std::memory_order_relaxed);
    openStripes_.store(true, std::memory_order_relaxed);
    lock.unlock();
    work_.notify_all();
    lock.lock();
    RunOpenStripes(lock);
    if (finishedStripes_ != stripes_) {
        lock.unlock();
        WaitAwake([this] { return jobFinished_.load(std::memory_order_acquire); });
        lock.lock();
        finished_.wait(lock, [this] { return finishedStripes_ == stripes_; });
    }
    task_ = nullptr;
    stripes_ = 0;
    nextStripe_ = 0;
}

} // namespace torvane
