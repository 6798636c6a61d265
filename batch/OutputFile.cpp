#include "batch/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "batch/HalfWritten.h"

namespace fs = std::filesystem;

namespace {

std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure("write", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Where a name that does not exist yet will be made: at the end of its chain
// of (dangling) symbolic links.
fs::path NewFileTarget(fs::path path) {
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path to = fs::read_symlink(path);
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  errno = ELOOP;
  throw Failure("write", path.string());
}

void WriteStraight(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("open", path);
  try {
    WriteAll(fd, bytes, path);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0) throw Failure("write", path);
}

// `path` names the file in messages; `flush` waits until the bytes are on the disk.
void WriteReplacing(const std::string& path, const fs::path& target, const struct stat* existing,
                    std::string_view bytes, bool flush) {
  // As a shell's redirection would, a file its user may not write is left as it is.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) throw Failure("write", path);
  THalfWritten file(target);
  const int fd = file.Create();
  if (fd < 0) throw Failure("write", path);
  if (existing != nullptr) {
    // The replacement keeps what the file was: its owner where we may, its mode.
    [[maybe_unused]] const int owned = fchown(fd, existing->st_uid, existing->st_gid);
    if (fchmod(fd, existing->st_mode & 07777) != 0) throw Failure("write", path);
  }
  WriteAll(fd, bytes, path);
  if (flush && fsync(fd) != 0) throw Failure("write", path);
  try {
    file.Commit();
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error("cannot write " + path + ": " + e.code().message());
  }
}

}  // namespace

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) throw Failure("write", path);
    WriteReplacing(path, NewFileTarget(path), nullptr, bytes, true);
    return;
  }
  if (!S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) throw std::runtime_error("cannot write " + path + ": it is a folder");
    WriteStraight(path, bytes);
    return;
  }
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) throw std::runtime_error("cannot write " + path + ": " + error.message());
  WriteReplacing(path, real, &existing, bytes, true);
}

void WriteFileWhole(const fs::path& target, std::string_view bytes, const std::string& name) {
  WriteReplacing(name, target, nullptr, bytes, false);
}

namespace {

// The file a path leads to: its device and inode where it exists, else its
// name with the links of the folders above it resolved.
struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  fs::path Resolved;

  bool operator==(const TFileIdentity& other) const {
    return Exists == other.Exists &&
           (Exists ? Device == other.Device && Inode == other.Inode : Resolved == other.Resolved);
  }
};

TFileIdentity IdentityOf(const std::string& path) {
  TFileIdentity identity;
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    identity.Exists = true;
    identity.Device = file.st_dev;
    identity.Inode = file.st_ino;
    return identity;
  }
  std::error_code error;
  identity.Resolved = fs::weakly_canonical(NewFileTarget(path), error);
  if (error) identity.Resolved = fs::absolute(path, error).lexically_normal();
  return identity;
}

}  // namespace

std::string FileClash(const std::vector<TNamedFile>& files) {
  std::vector<TFileIdentity> identities;
  identities.reserve(files.size());
  for (const TNamedFile& file : files) identities.push_back(IdentityOf(file.Path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].Path == "-") continue;
    for (std::size_t j = i + 1; j < files.size(); ++j)
      if (files[j].Path != "-" && identities[i] == identities[j])
        return files[i].Option + " and " + files[j].Option + " both name " +
               (files[i].Path == files[j].Path ? files[i].Path : files[i].Path + " (as " + files[j].Path + ")");
  }
  return "";
}

void CheckWritable(const std::string& path) {
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) throw std::runtime_error("cannot write " + path + ": it is a folder");
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw Failure("write", path);
    if (!S_ISREG(existing.st_mode)) return;  // written straight
  } else if (errno != ENOENT) {
    throw Failure("write", path);
  }
  // The file is made anew beside its target.
  std::error_code error;
  const fs::path target = exists ? fs::canonical(path, error) : NewFileTarget(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) throw Failure("write", path);
}
