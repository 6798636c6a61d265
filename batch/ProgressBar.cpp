#include "batch/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

TProgressBar::TProgressBar(std::int64_t total, bool shown) : FTotal(total) {
  if (shown && total > 0) FThread = std::thread([this] { Show(); });
}

TProgressBar::~TProgressBar() {
  FDone = true;
  if (FThread.joinable()) FThread.join();
}

void TProgressBar::Show() {
  using namespace std::chrono_literals;
  const auto start = std::chrono::steady_clock::now();
  while (!FDone) {
    std::this_thread::sleep_for(100ms);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed < 500ms) continue;
    const double done = std::min(1.0, static_cast<double>(FCount) / static_cast<double>(FTotal));
    const int filled = static_cast<int>(40 * done);
    std::string left;
    if (done > 0.001) {
      const long seconds = std::lround(elapsed.count() * (1 - done) / done);
      char text[32];
      std::snprintf(text, sizeof text, "%ld:%02ld left", seconds / 60, seconds % 60);
      left = text;
    }
    const std::lock_guard<std::mutex> hold(FLock);
    std::fprintf(stderr, "\r[%s%s] %3d %% %-16s", std::string(filled, '#').c_str(),
                 std::string(40 - filled, ' ').c_str(), static_cast<int>(100 * done), left.c_str());
    std::fflush(stderr);
    FDrawn = true;
  }
  const std::lock_guard<std::mutex> hold(FLock);
  Clear();
}

void TProgressBar::Clear() {
  if (FDrawn) std::fprintf(stderr, "\r%s\r", std::string(66, ' ').c_str());
  FDrawn = false;
}

void TProgressBar::Say(const std::string& line) {
  const std::lock_guard<std::mutex> hold(FLock);
  Clear();
  std::fprintf(stderr, "%s\n", line.c_str());
}
