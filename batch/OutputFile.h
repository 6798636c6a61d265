#pragma once
// Writing the table where -o says. POSIX only.

#include <string>
#include <string_view>

// Writes `bytes` to `path`. A regular file, or a name that does not exist
// yet, is written whole or not at all: to a temporary file beside the real
// target (symbolic links followed), with the target's permissions, renamed
// over it. Anything else (a FIFO, a device, /dev/stdout on a pipe) is written
// straight. Throws std::runtime_error saying what failed.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Writes all of `bytes` to the open descriptor `fd`; throws std::runtime_error
// naming `path` when it cannot.
void WriteAll(int fd, std::string_view bytes, const std::string& path);
