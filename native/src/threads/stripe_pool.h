#pragma once
// Worker threads that live as long as their filter: each frame is handed out to them in
// stripes, the calling thread taking stripes too, and no thread is started per frame.
// Between frames a worker first waits a few tens of microseconds awake, so that at video
// rates the next frame finds it running, and only then sleeps.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace torvane {

class StripePool {
  public:
    // threads: all that work on a frame, the calling thread included (at least 1).
    explicit StripePool(int threads);
    ~StripePool();
    StripePool(const StripePool &) = delete;
    StripePool &operator=(const StripePool &) = delete;

    int threads() const { return int(workers_.size()) + 1; }

    // Runs task(0) .. task(stripes - 1), each once, and returns when all have finished.
    // One call at a time.
    void Run(int stripes, const std::function<void(int)> &task);

  private:
    void WorkerLoop();
    bool HasOpenStripe() const { return nextStripe_ < stripes_; } // under the lock
    // Takes and runs stripes of the job in progress while there are any; holds the lock
    // between stripes.
    void RunOpenStripes(std::unique_lock<std::mutex> &lock);

    std::mutex mutex_;
    std::condition_variable work_;     // a stripe to take, or stopping
    std::condition_variable finished_; // the last stripe of the job has finished
    const std::function<void(int)> *task_ = nullptr;
    int stripes_ = 0;
    int nextStripe_ = 0;
    int finishedStripes_ = 0;
    bool stopping_ = false;
    // Copies of the two conditions above for waiting awake without the lock.
    std::atomic<bool> openStripes_{false};
    std::atomic<bool> jobFinished_{true};
    std::vector<std::thread> workers_;
};

} // namespace torvane
