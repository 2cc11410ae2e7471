// The pool that cuts frames into stripes: every stripe of every job runs exactly once, on
// the same threads job after job.
#include "threads/stripe_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using torvane::StripePool;

TEST(StripePool, EveryStripeOnceForManyJobs) {
    for (const int threads : {1, 2, 5, 16}) {
        StripePool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (int job = 0; job < 300; ++job) {
            const int stripes = job % 23; // none, fewer than the threads, and more
            std::vector<std::atomic<int>> runs(size_t(stripes > 0 ? stripes : 1));
            pool.Run(stripes, [&](int stripe) { runs[size_t(stripe)]++; });
            for (int s = 0; s < stripes; ++s) {
                ASSERT_EQ(runs[size_t(s)].load(), 1)
                    << "stripe " << s << " of " << stripes << ", job " << job << ", " << threads
                    << " threads";
            }
        }
    }
}

TEST(StripePool, ReusesItsThreads) {
    StripePool pool(4);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    for (int job = 0; job < 200; ++job) {
        pool.Run(8, [&](int) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(std::this_thread::get_id());
        });
    }
    EXPECT_LE(seen.size(), 4u) << "the calling thread and three workers, none started later";
}

// Workers asleep between frames all wake for a job that needs each: every stripe waits
// (bounded) until all threads hold one, which happens only with each on a thread of its own.
TEST(StripePool, WakesEveryWorkerAfterTheySlept) {
    constexpr int kThreads = 6;
    StripePool pool(kThreads);
    for (int job = 0; job < 3; ++job) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // long past waiting awake
        std::atomic<int> arrived{0};
        std::atomic<int> gaveUp{0};
        pool.Run(kThreads, [&](int) {
            arrived++;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arrived.load() < kThreads) {
                if (std::chrono::steady_clock::now() > until) {
                    gaveUp++;
                    return;
                }
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(gaveUp.load(), 0) << "job " << job << ": not every worker woke";
    }
}

} // namespace
