#pragma once
// Writing the table where -o says, and files written whole. POSIX only.

#include <filesystem>
#include <string>
#include <string_view>

// Writes `bytes` to `path`. A regular file, or a name that does not exist
// yet, is written whole or not at all: to a temporary file beside the real
// target (symbolic links followed), with the target's permissions, renamed
// over it. Anything else (a FIFO, a device, /dev/stdout on a pipe) is written
// straight. Throws std::runtime_error saying what failed.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Writes `bytes` as the file `target` (a file of that name is replaced), whole
// or not at all: under a temporary name that an interrupt removes, written
// only through the descriptor it was made with, then renamed. Not flushed to
// the disk. Throws std::runtime_error "cannot write <name>: <why>".
void WriteFileWhole(const std::filesystem::path& target, std::string_view bytes, const std::string& name);
