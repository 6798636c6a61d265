#include "batch/PictureNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "report/FileNames.h"

namespace fs = std::filesystem;

namespace {

// Where a folder is a link that the kernel's protected links would not let
// us follow (fs.protected_symlinks): a link in a world-writable sticky
// folder (/tmp) owned neither by us nor by that folder's owner, so perhaps
// planted by another user to lead our writes elsewhere.
bool IsPlantedLink(const std::string& folder) {
  struct stat link {};
  struct stat parent {};
  if (lstat(folder.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  const fs::path above = fs::path(folder).parent_path();
  if (stat(above.empty() ? "." : above.c_str(), &parent) != 0) return false;
  const bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != geteuid() && link.st_uid != parent.st_uid;
}

}  // namespace

void CheckFolderLink(const std::string& folder) {
  if (IsPlantedLink(folder))
    throw std::runtime_error("cannot write in " + folder +
                             ": it is a link another user owns in a folder anyone may write in; not followed");
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(folder, error)) && !fs::exists(folder, error))
    throw std::runtime_error("cannot make " + folder + ": it is a link to " + fs::read_symlink(folder, error).string() +
                             ", which does not exist");
}

TPictureNamer::TPictureNamer(const std::vector<TPictureKind>& kinds) {
  for (const auto& [kind, folder, extension] : kinds) {
    CheckFolderLink(folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + folder + ": " + error.message());
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      throw std::runtime_error("cannot write in " + folder + ": " + std::strerror(errno));
    // The same folder however it is written (charts, ./charts, a link to it).
    fs::path where = fs::weakly_canonical(fs::absolute(folder), error);
    if (error) where = fs::absolute(folder);
    const auto given = FGiven.try_emplace(where).first;
    FKinds[kind] = TKind{folder, extension, &given->second};
  }
}

void TPictureNamer::Reserve(const std::string& kind, const std::string& name) {
  FKinds.at(kind).Given->insert(FoldedFileName(name));
}

void TPictureNamer::ReserveFile(const fs::path& file) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(file).parent_path(), error);
  if (const auto given = FGiven.find(folder); !error && given != FGiven.end())
    given->second.insert(FoldedFileName(file.stem().string()));
}

fs::path TPictureNamer::Name(const std::string& kind, const std::string& taxon) {
  TKind& k = FKinds.at(kind);
  const std::string base = SafeFileName(taxon);
  std::string name = base;
  for (int n = 2; !k.Given->insert(FoldedFileName(name)).second; ++n) name = base + "-" + std::to_string(n);
  return k.Folder / fs::u8path(name + k.Extension);
}
