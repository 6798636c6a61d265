#include "batch/HalfWritten.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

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
std::set<std::string>& RegisteredFolders() {
  static auto* folders = new std::set<std::string>;
  return *folders;
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&set, signal);
  return set;
}

const char* SignalWord(int signal) {
  switch (signal) {
    case SIGINT:
      return "interrupted";
    case SIGHUP:
      return "hung up";
    case SIGPIPE:
      return "broken pipe";
    default:
      return "terminated";
  }
}

void WaitForInterrupt() {
  const sigset_t set = InterruptSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // Held to the end, so no file is registered or renamed meanwhile.
  Lock().lock();
  for (const std::string& path : Registered()) unlink(path.c_str());
  for (const std::string& path : RegisteredFolders()) {
    std::error_code error;
    fs::remove_all(path, error);
  }
  char message[96];
  const int length = std::snprintf(message, sizeof message, "\nvanterra-batch: %s; nothing half-written is left\n",
                                   SignalWord(signal));
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, static_cast<std::size_t>(length));
  _exit(128 + signal);
}

// A suffix no one can foresee: 64 random bits.
std::string UnforeseenSuffix() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
    bits ^= (static_cast<std::uint64_t>(std::random_device{}()) << 32) | std::random_device{}();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".part-%016llx", static_cast<unsigned long long>(bits));
  return suffix;
}

// A name beside the target that no one can foresee.
fs::path UnforeseenName(const fs::path& target) { return target.string() + UnforeseenSuffix(); }

// The same, hidden: a folder's, which a listing of its target's folder need not show.
fs::path UnforeseenHiddenName(const fs::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += UnforeseenSuffix();
  return target.parent_path() / name;
}

fs::filesystem_error Failure(const char* what, const fs::path& path) {
  return fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

}  // namespace

void HandleInterrupts() {
  const sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(WaitForInterrupt).detach();
  } catch (const std::system_error&) {
    // No thread to spare (a process limit): the signals end the program as
    // they would, and the files made without a name leave nothing.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

THalfWritten::THalfWritten(fs::path target, bool named) : FTarget(std::move(target)), FTryAnonymous(!named) {}

THalfWritten::~THalfWritten() {
  const std::lock_guard<std::mutex> hold(Lock());
  if (FDescriptor >= 0) close(FDescriptor);
  if (!FNamed.empty()) {
    if (!FCommitted) unlink(FNamed.c_str());
    Registered().erase(FNamed.string());
  }
}

int THalfWritten::Create() {
  const std::lock_guard<std::mutex> hold(Lock());
  const fs::path folder = FTarget.has_parent_path() ? FTarget.parent_path() : fs::path(".");
  if (FTryAnonymous) {
    FDescriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FDescriptor >= 0) return FDescriptor;
    // Where the file system cannot, a name; where the folder refuses, the
    // named file says why as well.
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = UnforeseenName(FTarget);
    FDescriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (FDescriptor >= 0) {
      FNamed = name;
      Registered().insert(FNamed.string());
      return FDescriptor;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void THalfWritten::Commit() {
  const std::lock_guard<std::mutex> hold(Lock());
  if (FNamed.empty()) {
    // Linked in under a name of its own first, since a link never replaces
    // a file; then renamed over the target like a named one.
    const std::string self = "/proc/self/fd/" + std::to_string(FDescriptor);
    for (int attempt = 0; FNamed.empty(); ++attempt) {
      const fs::path name = UnforeseenName(FTarget);
      int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT) linked = linkat(FDescriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        FNamed = name;
        Registered().insert(FNamed.string());
      } else if (errno != EEXIST || attempt == 100) {
        throw Failure("cannot link the file", FTarget);
      }
    }
  }
  const int descriptor = FDescriptor;
  FDescriptor = -1;
  if (close(descriptor) != 0) throw Failure("cannot write", FTarget);
  std::error_code error;
  fs::rename(FNamed, FTarget, error);
  if (error) throw fs::filesystem_error("cannot rename", FNamed, FTarget, error);
  FCommitted = true;
}

THalfWrittenFolder::THalfWrittenFolder(fs::path target) : FTarget(std::move(target)) {
  const std::lock_guard<std::mutex> hold(Lock());
  for (int attempt = 0; FPath.empty(); ++attempt) {
    const fs::path name = UnforeseenHiddenName(FTarget);
    if (mkdir(name.c_str(), 0700) == 0) {
      FPath = name;
      RegisteredFolders().insert(FPath.string());
    } else if (errno != EEXIST || attempt == 100) {
      throw Failure("cannot make a folder beside", FTarget);
    }
  }
}

THalfWrittenFolder::~THalfWrittenFolder() {
  const std::lock_guard<std::mutex> hold(Lock());
  if (FCommitted) return;
  std::error_code error;
  fs::remove_all(FPath, error);
  RegisteredFolders().erase(FPath.string());
}

fs::path THalfWrittenFolder::Commit(mode_t mode) {
  const std::lock_guard<std::mutex> hold(Lock());
  if (chmod(FPath.c_str(), mode) != 0) throw Failure("cannot give its mode to", FPath);
  fs::path old;
  struct stat existing {};
  if (lstat(FTarget.c_str(), &existing) != 0) {
    if (rename(FPath.c_str(), FTarget.c_str()) != 0) throw Failure("cannot rename", FPath);
  } else {
#ifdef RENAME_EXCHANGE
    const bool exchanged = renameat2(AT_FDCWD, FPath.c_str(), AT_FDCWD, FTarget.c_str(), RENAME_EXCHANGE) == 0;
    if (!exchanged && errno != EINVAL && errno != ENOSYS) throw Failure("cannot exchange", FTarget);
#else
    const bool exchanged = false;
#endif
    if (exchanged) {
      old = FPath;
    } else {
      // Two renames: a kill between them leaves the old folder whole beside
      // the target, and no target.
      old = UnforeseenHiddenName(FTarget);
      if (rename(FTarget.c_str(), old.c_str()) != 0) throw Failure("cannot rename", FTarget);
      if (rename(FPath.c_str(), FTarget.c_str()) != 0) {
        const int why = errno;
        [[maybe_unused]] const int back = rename(old.c_str(), FTarget.c_str());
        errno = why;
        throw Failure("cannot rename", FPath);
      }
    }
  }
  RegisteredFolders().erase(FPath.string());
  FCommitted = true;
  return old;
}
