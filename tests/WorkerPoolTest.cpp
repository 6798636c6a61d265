// The workers: every item once, whatever the number of workers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "batch/WorkerPool.h"

namespace {

TEST(ForEachOnWorkers, TakesEveryItemOnce) {
  for (unsigned jobs : {1u, 2u, 8u}) {
    for (std::size_t count : {0u, 1u, 5u, 100u}) {
      std::vector<std::atomic<int>> taken(count);
      std::atomic<int> calls{0};
      ForEachOnWorkers(count, jobs, [&](std::size_t i) {
        ++taken[i];
        ++calls;
      });
      EXPECT_EQ(calls, static_cast<int>(count)) << jobs << " jobs, " << count << " items";
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(taken[i], 1) << i;
    }
  }
}

TEST(ForEachOnWorkers, OneJobRunsOnThisThread) {
  const std::thread::id here = std::this_thread::get_id();
  bool elsewhere = false;
  ForEachOnWorkers(10, 1, [&](std::size_t) { elsewhere = elsewhere || std::this_thread::get_id() != here; });
  EXPECT_FALSE(elsewhere);
}

}  // namespace
