#pragma once
// Work spread over threads: each item taken by the next worker free, so that
// a long item holds up only its own worker. Either a known count of items
// (ForEachOnWorkers), or items handed in one by one whose results come back
// in the order handed in (TOrderedWorkers).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Calls work(i) once for every i < count, on min(jobs, count) threads, this
// one among them; returns when every call has returned. Where the system lets
// fewer threads start (a process limit), fewer work, and `warn` (where given)
// is told so, on this thread, before any work is done.
// REQUIRES: jobs >= 1; work(i) throws nothing and may run beside work(j).
void ForEachOnWorkers(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                      const std::function<void(const std::string&)>& warn = {});

// Starts up to `wanted` threads running `worker`, fewer where the system lets
// fewer start; `warn` is then told "k of <of> workers started: <why>", k
// counting `counted` more.
std::vector<std::thread> StartWorkers(std::size_t wanted, std::size_t of, std::size_t counted,
                                      const std::function<void()>& worker,
                                      const std::function<void(const std::string&)>& warn);

// Items handed in one after another, worked on by `jobs` threads of its own,
// and their results taken back in the order handed in. At most `window`
// items are in hand (handed in, their result not yet taken back), so memory
// goes to the items in flight, however many come: a few an item per worker
// keep the workers busy while one item takes longer than the others. Where no
// thread can start, Give does the work itself.
// REQUIRES: the work throws nothing; Give, Take and the destructor are called
// from one thread.
template <typename TResult>
class TOrderedWorkers {
 public:
  TOrderedWorkers(unsigned jobs, std::size_t windowPerWorker, const std::function<void(const std::string&)>& warn)
      : FWindow(windowPerWorker * jobs) {
    FWorkers = StartWorkers(
        jobs, jobs, 0, [this] { Work(); }, warn);
    if (FWorkers.size() < jobs) FWindow = windowPerWorker * std::max<std::size_t>(FWorkers.size(), 1);
  }
  // Waits for the items being worked on; those not started are dropped.
  ~TOrderedWorkers() {
    {
      const std::lock_guard lock(FMutex);
      FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& worker : FWorkers) worker.join();
  }
  TOrderedWorkers(const TOrderedWorkers&) = delete;
  TOrderedWorkers& operator=(const TOrderedWorkers&) = delete;

  // Whether the window is full: an item must be taken back before the next is given.
  bool Full() const {
    const std::lock_guard lock(FMutex);
    return FItems.size() >= FWindow;
  }
  bool Empty() const {
    const std::lock_guard lock(FMutex);
    return FItems.empty();
  }

  // REQUIRES: !Full().
  void Give(std::function<TResult()> work) {
    if (FWorkers.empty()) {
      FItems.push_back({{}, work(), true});
      ++FNextToStart;
      return;
    }
    {
      const std::lock_guard lock(FMutex);
      FItems.push_back({std::move(work), std::nullopt, false});
    }
    FWake.notify_one();
  }

  // The oldest item's result, once its work is done; where `wait` is false,
  // none while it is not. None when no item is in hand.
  std::optional<TResult> Take(bool wait) {
    std::unique_lock lock(FMutex);
    if (wait) FDone.wait(lock, [this] { return OldestDone(); });
    return TakeOldest();
  }
  // As Take(true), but waiting `within` at most: none where the oldest item's
  // work is not done by then.
  std::optional<TResult> TakeWithin(std::chrono::milliseconds within) {
    std::unique_lock lock(FMutex);
    FDone.wait_for(lock, within, [this] { return OldestDone(); });
    return TakeOldest();
  }

 private:
  // REQUIRES (both): FMutex held.
  bool OldestDone() const { return FItems.empty() || FItems.front().Result.has_value(); }
  std::optional<TResult> TakeOldest() {
    if (FItems.empty() || !FItems.front().Result) return std::nullopt;
    std::optional<TResult> result = std::move(FItems.front().Result);
    FItems.pop_front();
    --FNextToStart;
    return result;
  }

  struct TItem {
    std::function<TResult()> Work;
    std::optional<TResult> Result;
    bool Started = false;
  };

  void Work() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FStopping || FNextToStart < FItems.size(); });
      if (FStopping) return;
      // An item stays in place until its result is taken back (a deque's
      // elements do not move as others come and go at its ends).
      TItem& item = FItems[FNextToStart++];
      item.Started = true;
      std::function<TResult()> work = std::move(item.Work);
      lock.unlock();
      TResult result = work();
      lock.lock();
      item.Result = std::move(result);
      FDone.notify_one();
    }
  }

  std::size_t FWindow;
  mutable std::mutex FMutex;
  std::condition_variable FWake;  // for the workers: an item came, or the end
  std::condition_variable FDone;  // for the taker: an item's work is done
  std::deque<TItem> FItems;       // in hand, oldest first
  std::size_t FNextToStart = 0;   // the first item of FItems not started
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};
