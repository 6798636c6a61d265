#pragma once
// A bar on standard error while the work takes more than a moment, with the
// time left. It counts units of work of any size (vanterra-batch counts
// mesh-steps, each run of a taxon as its meshes times the periods, so that a
// long taxon moves it too). Advance may be called from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class TProgressBar {
 public:
  // Shown only where `shown` and there is work; drawn from half a second on.
  TProgressBar(std::int64_t total, bool shown);
  // Clears the bar.
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  void Advance(std::int64_t units) { FCount += units; }
  // Writes `line` and a line end on standard error, the bar cleared first
  // where it is drawn (it is drawn anew below it).
  void Say(const std::string& line);

 private:
  void Show();
  void Clear();

  std::int64_t FTotal;
  std::atomic<std::int64_t> FCount{0};
  std::atomic<bool> FDone{false};
  std::mutex FLock;     // standard error's, while the bar is on it
  bool FDrawn = false;  // under FLock
  std::thread FThread;
};
