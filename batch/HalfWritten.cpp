#include "batch/HalfWritten.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Never destroyed: the waiting thread may use them while the program ends.
std::mutex& Lock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::set<std::string>& Registered() {
  static auto* files = new std::set<std::string>;
  return *files;
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

void WaitForInterrupt() {
  const sigset_t set = InterruptSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // Held to the end, so no file is registered or renamed meanwhile.
  Lock().lock();
  for (const std::string& path : Registered()) unlink(path.c_str());
  const char* message = signal == SIGINT ? "\nvanterra-batch: interrupted; nothing half-written is left\n"
                                         : "\nvanterra-batch: terminated; nothing half-written is left\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, std::strlen(message));
  _exit(128 + signal);
}

}  // namespace

void HandleInterrupts() {
  const sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForInterrupt).detach();
}

THalfWritten::THalfWritten(std::filesystem::path temporary) : FTemporary(std::move(temporary)) {
  const std::lock_guard<std::mutex> hold(Lock());
  Registered().insert(FTemporary.string());
}

THalfWritten::~THalfWritten() {
  const std::lock_guard<std::mutex> hold(Lock());
  if (!FCommitted) unlink(FTemporary.c_str());
  Registered().erase(FTemporary.string());
}

int THalfWritten::Create() {
  const std::lock_guard<std::mutex> hold(Lock());
  return open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void THalfWritten::Commit(const std::filesystem::path& target) {
  const std::lock_guard<std::mutex> hold(Lock());
  std::filesystem::rename(FTemporary, target);
  FCommitted = true;
}
