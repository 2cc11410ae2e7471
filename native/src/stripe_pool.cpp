#include "stripe_pool.h"

namespace torvane {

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

// Stripes are taken under the lock, so a worker only ever runs a stripe of the job in
// progress, and the job cannot end before that stripe has.
void StripePool::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || nextStripe_ < stripes_; });
        if (stopping_) {
            return;
        }
        const int stripe = nextStripe_++;
        const std::function<void(int)> &task = *task_;
        lock.unlock();
        task(stripe);
        lock.lock();
        if (++finishedStripes_ == stripes_) {
            finished_.notify_all();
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
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &task;
    stripes_ = stripes;
    nextStripe_ = 0;
    finishedStripes_ = 0;
    lock.unlock();
    work_.notify_all();
    lock.lock();
    while (nextStripe_ < stripes_) {
        const int stripe = nextStripe_++;
        lock.unlock();
        task(stripe);
        lock.lock();
        ++finishedStripes_;
    }
    finished_.wait(lock, [this] { return finishedStripes_ == stripes_; });
    task_ = nullptr;
    stripes_ = 0;
    nextStripe_ = 0;
}

} // namespace torvane
