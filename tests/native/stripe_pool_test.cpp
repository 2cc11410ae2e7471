// The pool that cuts frames into stripes: every stripe of every job runs exactly once, on
// the same threads job after job.
#include "threads/stripe_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
