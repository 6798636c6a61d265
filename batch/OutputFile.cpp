#include "batch/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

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

}  // namespace

TOutputFile::TOutputFile(const std::string& path) : FName(path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) throw Failure("write", path);
    Replace(NewFileTarget(path), nullptr);
    return;
  }
  if (!S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) throw std::runtime_error("cannot write " + path + ": it is a folder");
    FDescriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (FDescriptor < 0) throw Failure("open", path);
    return;
  }
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) throw std::runtime_error("cannot write " + path + ": " + error.message());
  Replace(real, &existing);
}

TOutputFile::TOutputFile(const fs::path& target, const std::string& name) : FName(name), FSync(false) {
  Replace(target, nullptr);
}

TOutputFile::~TOutputFile() {
  // A THalfWritten closes its own descriptor, and removes what it made.
  if (!FFile && FDescriptor >= 0) close(FDescriptor);
}

void TOutputFile::Replace(const fs::path& target, const struct stat* existing) {
  // As a shell's redirection would, a file its user may not write is left as it is.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) throw Failure("write", FName);
  FFile = std::make_unique<THalfWritten>(target);
  FDescriptor = FFile->Create();
  if (FDescriptor < 0) throw Failure("write", FName);
  if (existing != nullptr) {
    // The replacement keeps what the file was: its owner where we may, its mode.
    [[maybe_unused]] const int owned = fchown(FDescriptor, existing->st_uid, existing->st_gid);
    if (fchmod(FDescriptor, existing->st_mode & 07777) != 0) throw Failure("write", FName);
  }
}

void TOutputFile::Write(std::string_view bytes) {
  FBuffer.append(bytes);
  if (FBuffer.size() >= (std::size_t{1} << 16)) Flush();
}

void TOutputFile::Flush() {
  WriteAll(FDescriptor, FBuffer, FName);
  FBuffer.clear();
}

void TOutputFile::Finish() {
  Flush();
  if (!FFile) {
    const int fd = std::exchange(FDescriptor, -1);
    if (close(fd) != 0) throw Failure("write", FName);
    return;
  }
  if (FSync && fsync(FDescriptor) != 0) throw Failure("write", FName);
  try {
    FFile->Commit();
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error("cannot write " + FName + ": " + e.code().message());
  }
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  TOutputFile file(path);
  file.Write(bytes);
  file.Finish();
}

void WriteFileWhole(const fs::path& target, std::string_view bytes, const std::string& name) {
  TOutputFile file(target, name);
  file.Write(bytes);
  file.Finish();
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
