#include "batch/ReportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

#include "batch/OutputFile.h"
#include "batch/PictureNames.h"

namespace fs = std::filesystem;

namespace {

// The list's first line: what the file is, for one who finds it.
constexpr const char* ListHead =
    "The files vanterra-batch wrote in this report folder, one a line; it replaces the folder whole.";

// How many of the files it did not write a refusal names.
constexpr std::size_t NamedForeignFiles = 10;

// The names the folder's list gives, itself among them; none where the
// folder has no list the program wrote.
std::set<std::string> ListedFiles(const fs::path& folder) {
  std::set<std::string> names;
  std::ifstream list(folder / ReportFileList, std::ios::binary);
  std::string line;
  if (!std::getline(list, line) || line != ListHead) return names;
  names.insert(ReportFileList);
  while (std::getline(list, line))
    if (!line.empty()) names.insert(line);
  return names;
}

std::runtime_error Refusal(const std::string& folder, const std::string& why) {
  return std::runtime_error("cannot write the report in " + folder + ": " + why);
}

}  // namespace

TReportFolder::TReportFolder(std::string folder) : FFolder(std::move(folder)) {
  CheckFolderLink(FFolder);
  std::error_code error;
  FReal = fs::weakly_canonical(fs::absolute(FFolder), error);
  if (error) throw Refusal(FFolder, error.message());
  if (FReal.filename().empty()) FReal = FReal.parent_path();
  if (FReal == FReal.root_path()) throw Refusal(FFolder, "the report replaces its folder whole; name one below /");
  const fs::path parent = FReal.parent_path();
  struct stat existing {};
  FExists = stat(FReal.c_str(), &existing) == 0;
  if (FExists && !S_ISDIR(existing.st_mode)) throw Refusal(FFolder, "it is not a folder");
  struct stat above {};
  if (stat(parent.c_str(), &above) != 0) {
    if (FExists) throw Refusal(FFolder, std::strerror(errno));
    return;  // made by Begin, which says what stands in its way
  }
  // The new report is made beside the folder and renamed in its place.
  if (faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    throw Refusal(FFolder, "the new report is made beside it, and " + parent.string() + " may not be written (" +
                               std::strerror(errno) + ")");
  if (!FExists) {
    const mode_t mask = umask(0);
    umask(mask);
    FMode = 0777 & ~mask;
    return;
  }
  FMode = existing.st_mode & 07777;
  FOwner = existing.st_uid;
  FGroup = existing.st_gid;
  if (existing.st_dev != above.st_dev)
    throw Refusal(FFolder, "it is a mount point, which cannot be replaced; name a folder inside it");
  if ((above.st_mode & S_ISVTX) != 0 && geteuid() != 0 && existing.st_uid != geteuid() && above.st_uid != geteuid())
    throw Refusal(FFolder, "another user owns it in a sticky folder, where only they may replace it");
  const std::set<std::string> ours = ListedFiles(FReal);
  std::vector<std::string> foreign;
  std::size_t foreignCount = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(FReal, error)) {
    const std::string name = entry.path().filename().string();
    if (ours.contains(name)) continue;
    if (++foreignCount <= NamedForeignFiles) foreign.push_back(name);
  }
  if (error) throw Refusal(FFolder, error.message());
  if (foreignCount == 0) return;
  std::string names;
  for (const std::string& name : foreign) names += (names.empty() ? "" : ", ") + name;
  if (foreignCount > foreign.size()) names += " and " + std::to_string(foreignCount - foreign.size()) + " more";
  throw Refusal(FFolder, "it holds " + std::string(foreignCount == 1 ? "a file" : "files") +
                             " vanterra-batch did not write (" + names +
                             "), and the report replaces its folder whole; move " +
                             (foreignCount == 1 ? "it" : "them") + " or name another folder");
}

void TReportFolder::Begin() {
  std::error_code error;
  fs::create_directories(FReal.parent_path(), error);
  if (error) throw std::runtime_error("cannot make " + FReal.parent_path().string() + ": " + error.message());
  try {
    FWriting.emplace(FReal);
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error("cannot make " + FFolder + ": " + e.code().message());
  }
}

std::string TReportFolder::Shown(const fs::path& file) const { return (fs::path(FFolder) / file.filename()).string(); }

std::string TReportFolder::Commit() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Writing()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string list = std::string(ListHead) + "\n";
  for (const std::string& name : names) list += name + "\n";
  WriteFileWhole(Writing() / ReportFileList, list, "the report's list of its files " + Shown(ReportFileList));
  // As the old folder was: its owner where we may, its mode.
  if (FExists) {
    [[maybe_unused]] const int owned = chown(Writing().c_str(), FOwner, FGroup);
  }
  fs::path old;
  try {
    old = FWriting->Commit(FMode);
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error("cannot put the report in place of " + FFolder + ": " + e.code().message());
  }
  FWriting.reset();
  if (old.empty()) return "";
  for (const std::string& name : ListedFiles(old)) unlink((old / name).c_str());
  if (rmdir(old.c_str()) == 0) return "";
  return "the old report's folder held files vanterra-batch did not write, made there during the run: they are kept "
         "in " +
         old.string();
}
