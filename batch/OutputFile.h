#pragma once
// Writing the table where -o says, and files written whole. POSIX only.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes `bytes` to `path`. A regular file, or a name that does not exist
// yet, is written whole or not at all: to a temporary file beside the real
// target (symbolic links followed) that no one else can open (THalfWritten),
// with the target's permissions, renamed over it; a file its user may not
// write is refused, as a shell's redirection refuses it. Anything else (a
// FIFO, a device, /dev/stdout on a pipe) is written straight. Throws
// std::runtime_error saying what failed.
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
