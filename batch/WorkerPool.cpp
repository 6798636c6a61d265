#include "batch/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

void ForEachOnWorkers(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                      const std::function<void(const std::string&)>& warn) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> workers;
  // Where the system lets fewer threads start (a process limit), fewer work.
  const std::size_t wanted = std::min<std::size_t>(jobs, count);
  for (std::size_t j = 1; j < wanted; ++j) {
    try {
      workers.emplace_back(worker);
    } catch (const std::system_error& e) {
      if (warn) warn(std::to_string(j) + " of " + std::to_string(wanted) + " workers started: " + e.code().message());
      break;
    }
  }
  worker();
  for (std::thread& w : workers) w.join();
}
