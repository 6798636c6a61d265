#include "driver/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <system_error>

std::vector<std::thread> StartWorkers(std::size_t wanted, std::size_t of, std::size_t counted,
                                      const std::function<void()>& worker,
                                      const std::function<void(const std::string&)>& warn) {
  std::vector<std::thread> workers;
  for (std::size_t j = 0; j < wanted; ++j) {
    try {
      workers.emplace_back(worker);
    } catch (const std::system_error& e) {
      // Where the system lets fewer threads start (a process limit), fewer work.
      if (warn)
        warn(std::to_string(std::max<std::size_t>(j + counted, 1)) + " of " + std::to_string(of) +
             " workers started: " + e.code().message());
      break;
    }
  }
  return workers;
}

void ForEachOnWorkers(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                      const std::function<void(const std::string&)>& warn) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  // This thread is one of the workers.
  const std::size_t wanted = std::min<std::size_t>(jobs, count);
  std::vector<std::thread> workers = StartWorkers(wanted > 0 ? wanted - 1 : 0, wanted, 1, worker, warn);
  worker();
  for (std::thread& w : workers) w.join();
}
