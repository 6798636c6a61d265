#pragma once
// The names of a run's pictures: every picture of every kind (charts,
// curves, report pages) named by one namer, so that no two pictures of a run
// share a file, whichever folders they go to. A picture is named after its
// taxon (SafeFileName) with its kind's extension; a name given already in
// that folder, to a picture of any kind, gets "-2", "-3", ..., names
// compared folded (FoldedFileName), as a stick or share the folder is
// copied to compares them. POSIX.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Throws std::runtime_error where the program does not follow `folder`, a
// link: "cannot write in <folder>: ..." for one another user owns in a
// world-writable sticky folder (as the kernel's protected links refuse it),
// "cannot make <folder>: it is a link to <where>, which does not exist".
void CheckFolderLink(const std::string& folder);

struct TPictureKind {
  std::string Kind;
  std::string Folder;
  std::string Extension = ".png";
};

class TPictureNamer {
 public:
  // Takes the kinds in the order they are named, each with its folder; the
  // folders are made where missing. A folder that is a link is followed but
  // where CheckFolderLink refuses it. Throws std::runtime_error "cannot
  // make <folder>: <why>" or "cannot write in <folder>: <why>".
  explicit TPictureNamer(const std::vector<TPictureKind>& kinds);

  // Keeps `name` (without extension) from every picture in `kind`'s folder,
  // for a file of the run's own there. REQUIRES: `kind` given to the constructor.
  void Reserve(const std::string& kind, const std::string& name);
  // Keeps the name of `file`, one of the run's inputs or outputs, from every
  // picture of the folder it lies in, where that is one of the kinds' folders.
  void ReserveFile(const std::filesystem::path& file);

  // A new name for the picture of `kind` for a taxon, in that kind's folder.
  // REQUIRES: `kind` given to the constructor.
  std::filesystem::path Name(const std::string& kind, const std::string& taxon);

 private:
  struct TKind {
    std::filesystem::path Folder;
    std::string Extension;
    std::set<std::string>* Given;  // folded
  };
  std::map<std::string, TKind> FKinds;
  std::map<std::filesystem::path, std::set<std::string>> FGiven;  // by folder, as the file system finds it
};
