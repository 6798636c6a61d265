#pragma once
// The folder of --report, replaced whole: the new report is written in a
// folder beside it (THalfWrittenFolder) and put in its place at the end, so
// that a run ended at any moment, even by SIGKILL, leaves the old report as
// it was or the new one whole, never the pages of one beside the index of
// the other. The program knows its own report by a list of the files it
// wrote there (ReportFileList, a hidden file in the folder); a folder that
// holds anything else is refused before the run, and those files named, for
// replacing it would remove them. POSIX; Linux's exchange of two names where
// the file system has it.

#include <filesystem>
#include <optional>
#include <string>

#include "batch/HalfWritten.h"

// The file in a report's folder that lists the files the program wrote
// there, one a line below its first; SafeFileName never makes this name.
inline constexpr const char* ReportFileList = ".vanterra-report";

class TReportFolder {
 public:
  // Checks `folder` (as --report names it) before the run: a link the
  // program follows (CheckFolderLink), a folder or nothing yet, not a mount
  // point, in a folder that may be written and where it may be renamed, and
  // holding no file but those its list names. Throws std::runtime_error
  // saying what stands in the way.
  explicit TReportFolder(std::string folder);

  // The folder the report will be, its links followed.
  const std::filesystem::path& Real() const { return FReal; }
  // Makes the folders above it where missing and the new folder beside it;
  // the report's files are then written in Writing(). Throws
  // std::runtime_error "cannot make <folder>: <why>".
  void Begin();
  const std::filesystem::path& Writing() const { return FWriting->Path(); }
  // `file` of the new report as named to the user: in the folder as given.
  std::string Shown(const std::filesystem::path& file) const;

  // Lists the files written, gives the folder the old one's mode (or the
  // umask's) and owner, and puts it in the old one's place; then removes the
  // old report's files and its folder. Returns a warning where the old
  // folder kept files (made there during the run) and was left beside the
  // new one, else "". Throws std::runtime_error where the report could not
  // be put in place; the old one is then as it was. REQUIRES: Begin.
  std::string Commit();

 private:
  std::string FFolder;
  std::filesystem::path FReal;
  bool FExists = false;
  mode_t FMode = 0;
  uid_t FOwner = 0;
  gid_t FGroup = 0;
  std::optional<THalfWrittenFolder> FWriting;
};
