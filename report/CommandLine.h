#pragma once
// Command lines that reproduce a run, as every front end writes them for its
// user to paste into a POSIX shell: each word quoted where the shell would
// read anything into it, so that a file named `$(touch x)` or `a; b &` stays
// one word and runs nothing. Standard library only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assess/Listing.h"
#include "redlist/ListDefaults.h"

// A word a POSIX shell reads back as it is: as given where it is plain
// (letters, digits and -_./=:,+@%), else in single quotes, a quote in it
// written '\''.
std::string ShellQuoted(std::string_view word);

// The words joined by spaces, each one ShellQuoted.
std::string ShellCommandLine(const std::vector<std::string>& words);

// The vanterra-batch command line that assesses the file `source` as a
// front end without a command line of its own did: its runs, draws and
// attitude, and the generation column and the protection's chance of success
// where they are not the usual ones.
std::string BatchCommandLine(std::int32_t runs, std::int32_t draws, TAttitude attitude,
                             const std::string& generationColumn, const std::string& source,
                             double protectionSuccess = DefaultProtectionSuccess);
