// The workers: every item once, whatever the number of workers; results in
// the order handed in, no more in hand than the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "driver/WorkerPool.h"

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

// Items that take longer the earlier they come (so that later ones finish
// first) come back in the order given, each once, and no more than the
// window are ever in hand: given and not yet taken back.
TEST(OrderedWorkers, GiveResultsInOrderWithinTheWindow) {
  for (unsigned jobs : {1u, 2u, 8u}) {
    constexpr std::size_t PerWorker = 3;
    constexpr int Items = 60;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::vector<int> taken;
    std::size_t inHand = 0;
    std::size_t mostInHand = 0;
    {
      TOrderedWorkers<int> workers(jobs, PerWorker, {});
      const auto take = [&](bool wait) {
        for (std::optional<int> result = workers.Take(wait); result; result = workers.Take(false)) {
          taken.push_back(*result);
          --inHand;
        }
      };
      for (int i = 0; i < Items; ++i) {
        if (workers.Full()) take(true);
        workers.Give([i, &running, &mostRunning] {
          const int now = ++running;
          int most = mostRunning;
          while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
          }
          std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7 == 0 ? 20 : 1)));
          --running;
          return i;
        });
        mostInHand = std::max(mostInHand, ++inHand);
        take(false);
      }
      while (!workers.Empty()) take(true);
    }
    std::vector<int> given(Items);
    for (int i = 0; i < Items; ++i) given[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(taken, given) << jobs << " jobs";
    EXPECT_LE(mostInHand, PerWorker * jobs) << jobs << " jobs";
    EXPECT_LE(mostRunning, static_cast<int>(jobs)) << jobs << " jobs";
  }
}

}  // namespace
