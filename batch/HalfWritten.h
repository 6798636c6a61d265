#pragma once
// Files and folders being written that no one else can open or replace
// meanwhile and that a signal must not leave behind. SIGINT, SIGTERM, SIGHUP
// and SIGPIPE sent to the program are taken by one thread of their own: it
// removes every temporary file that has a name and every temporary folder
// with what it holds, says so on standard error and ends the
// program with status 128 + the signal's number (130, 143, 129, 141). A
// SIGPIPE that a write of the program's own brings about is left to that
// write, which fails (EPIPE) and says so. POSIX only; Linux's O_TMPFILE where
// the file system has it.

#include <sys/types.h>

#include <filesystem>

// Blocks the signals above and starts the thread that waits for them.
// REQUIRES: called once, before any other thread starts (threads inherit the
// blocked signals, so only that thread ever sees them).
void HandleInterrupts();

// A temporary file in the folder of its target, renamed over the target when
// whole. It is made without a name (O_TMPFILE) where the file system allows,
// so that nothing of it is left whatever ends the program, and linked in at
// the end; else under a name no one can foresee (random bits), made
// exclusively and never through a symbolic link (O_EXCL | O_NOFOLLOW), and
// registered until Commit renames it or the destructor removes it. Either
// way a file or link planted beside the target is never written through.
class THalfWritten {
 public:
  // `named` makes it under a name from the start, as where the file system
  // has no O_TMPFILE.
  explicit THalfWritten(std::filesystem::path target, bool named = false);
  ~THalfWritten();
  THalfWritten(const THalfWritten&) = delete;
  THalfWritten& operator=(const THalfWritten&) = delete;

  // Makes the file, empty, open for writing: the descriptor, or -1 with errno
  // set. It is made while no signal can pass, so once the signal's thread has
  // removed the registered files none can be made again. Write through this
  // descriptor, never by a path; it stays the object's to close.
  int Create();

  // Closes the file and renames it over the target, as one step a signal
  // cannot split. Throws std::filesystem::filesystem_error when that fails.
  void Commit();

 private:
  std::filesystem::path FTarget;
  std::filesystem::path FNamed;  // empty while the file has no name
  bool FTryAnonymous;
  int FDescriptor = -1;
  bool FCommitted = false;
};

// A folder made beside its target under a name no one can foresee (".",
// the target's name, ".part-" and random bits), that only its user may enter
// until Commit puts it in the target's place; removed with what it holds by
// the destructor, or by the signals' thread, until then. Write in it through
// Path(); it lies in its target's folder, so that Commit is a rename on one
// file system.
class THalfWrittenFolder {
 public:
  // Makes the folder. REQUIRES: the target's folder exists. Throws
  // std::filesystem::filesystem_error when it cannot be made.
  explicit THalfWrittenFolder(std::filesystem::path target);
  ~THalfWrittenFolder();
  THalfWrittenFolder(const THalfWrittenFolder&) = delete;
  THalfWrittenFolder& operator=(const THalfWrittenFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }

  // Gives the folder `mode` and puts it in the target's place as one step a
  // signal cannot split: exchanged with the target where there is one (on
  // a file system that cannot exchange, the target is renamed aside first),
  // renamed to it where there is none. Returns where the target's old folder
  // now lies, beside it under a name of the same kind ("" where there was
  // none), for the caller to empty and remove. Throws
  // std::filesystem::filesystem_error when the rename fails; the folder then
  // stays the object's.
  std::filesystem::path Commit(mode_t mode);

 private:
  std::filesystem::path FTarget;
  std::filesystem::path FPath;
  bool FCommitted = false;
};
