#pragma once
// Files being written that an interrupt must not leave behind. SIGINT and
// SIGTERM are taken by one thread of their own: it removes every temporary
// file registered here, says so on standard error and ends the program with
// status 128 + the signal's number (130, 143). POSIX only.

#include <filesystem>

// Blocks SIGINT and SIGTERM and starts the thread that waits for them.
// REQUIRES: called once, before any other thread starts (threads inherit the
// blocked signals, so only that thread ever sees them).
void HandleInterrupts();

// A temporary file, registered from construction until Commit renames it to
// its target or the destructor removes it.
class THalfWritten {
 public:
  explicit THalfWritten(std::filesystem::path temporary);
  ~THalfWritten();
  THalfWritten(const THalfWritten&) = delete;
  THalfWritten& operator=(const THalfWritten&) = delete;

  const std::filesystem::path& Path() const { return FTemporary; }

  // Makes the file, empty, and opens it for writing: the descriptor, or -1
  // with errno set. It is made while no interrupt can pass, so once the
  // interrupt has removed the registered files none can be made again; what
  // a thread still writes to one already open goes to a file without a name.
  // Write through this descriptor, never by the path.
  int Create();

  // Renames the file over `target`, as one step an interrupt cannot split.
  // Throws std::filesystem::filesystem_error when the rename fails.
  void Commit(const std::filesystem::path& target);

 private:
  std::filesystem::path FTemporary;
  bool FCommitted = false;
};
