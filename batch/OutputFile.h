#pragma once
// Writing the table where -o says, and files written whole. POSIX only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/HalfWritten.h"

// A file written as its bytes come. A regular file, or a name that does not
// exist yet, is written whole or not at all: to a temporary file beside the
// real target (symbolic links followed) that no one else can open
// (THalfWritten), with the target's permissions, renamed over it by Finish;
// a file its user may not write is refused, as a shell's redirection refuses
// it. Anything else (a FIFO, a device, /dev/stdout on a pipe) is written
// straight. Each throws std::runtime_error saying what failed; one destroyed
// unfinished leaves its target as it was (but for what went straight).
class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Written in pieces of some kilobytes.
  void Write(std::string_view bytes);
  // Writes the rest, waits until it is on the disk and renames the file over its target.
  void Finish();

 private:
  friend void WriteFileWhole(const std::filesystem::path&, std::string_view, const std::string&);
  TOutputFile(const std::filesystem::path& target, const std::string& name);
  void Replace(const std::filesystem::path& target, const struct stat* existing);
  void Flush();

  std::string FName;  // in messages
  bool FSync = true;
  std::unique_ptr<THalfWritten> FFile;  // where replaced whole
  int FDescriptor = -1;
  std::string FBuffer;
};

// Writes `bytes` to `path` as a TOutputFile.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Writes `bytes` as the file `target` (a file or link of that name that its
// user may write is replaced, a link never followed), whole or not at all: as
// a THalfWritten, then renamed. Not flushed to the disk. Throws
// std::runtime_error "cannot write <name>: <why>".
void WriteFileWhole(const std::filesystem::path& target, std::string_view bytes, const std::string& name);

// A file the program is to read or write, named for messages by its option
// ("-o", "--record", or "FILE" for the input).
struct TNamedFile {
  std::string Option;
  std::string Path;
};

// Where two of `files` are one file, after symbolic links and hard links:
// "<option> and <option> both name <path>"; else empty. The input read
// from standard input ("-") clashes with nothing.
std::string FileClash(const std::vector<TNamedFile>& files);

// Throws std::runtime_error "cannot write <path>: <why>" where WriteOutputFile
// would fail for want of permission or of a folder: a file there its user
// may not write, or a folder that does not exist or may not be written, so
// that a run of hours is not lost at its end.
void CheckWritable(const std::string& path);
