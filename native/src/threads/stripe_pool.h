#pragma once
// Worker threads that live as long as their filter: each frame is handed out to them in
// stripes, the calling thread taking stripes too, and no thread is started per frame.
// A stripe is taken with one atomic operation, without a lock, so many small stripes cost
// little and the threads that are running take the stripes of those still waking up.
// Between frames a worker first waits a few tens of microseconds awake, so that at video
// rates the next frame finds it running, and only then sleeps. The caller wakes one sleeping
// worker and starts on the stripes at once; each woken worker wakes two more while stripes
// are left, since waking a thread can take longer than the whole frame's work.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace torvane {

class StripePool {
  public:
    static constexpr int kMaxStripes = 0xFFFF;

    // threads: all that work on a frame, the calling thread included (at least 1).
    explicit StripePool(int threads);
    ~StripePool();
    StripePool(const StripePool &) = delete;
    StripePool &operator=(const StripePool &) = delete;

    int threads() const { return int(workers_.size()) + 1; }

    // Runs task(0) .. task(stripes - 1), each once, and returns when all have finished.
    // stripes: at most kMaxStripes. One call at a time.
    void Run(int stripes, const std::function<void(int)> &task);

  private:
    void WorkerLoop();
    bool HasOpenStripe() const;
    // The next stripe of the job in progress, or false when all are taken.
    bool TakeStripe(int &stripe);
    // Takes and runs stripes of the job in progress while there are any.
    void RunOpenStripes();

    // The job in progress in one word, so that a thread takes a stripe only of the job
    // whose count it read: the job's number (32 bits), its stripes (16) and the next
    // stripe to take (16). On a cache line of its own, apart from the count below.
    alignas(64) std::atomic<uint64_t> job_{0};
    alignas(64) std::atomic<int> unfinishedStripes_{0};
    // Set before the job is published and read only by a thread that took one of its
    // stripes, which the job waits for.
    const std::function<void(int)> *task_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;                 // for sleeping and waking only
    int sleeping_ = 0;                 // workers waiting on work_, under the lock
    std::condition_variable work_;     // a stripe to take, or stopping
    std::condition_variable finished_; // the last stripe of the job has finished
    std::vector<std::thread> workers_;
};

} // namespace torvane
