#pragma once
// The red list vanterra-batch reads, read as often as the run needs it
// (the encoding guessed from every byte, then the rows), a slice at a time,
// so that what is held does not grow with the file. POSIX only.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "redlist/RedListReader.h"

// The input, read from its start as often as asked: a regular file read
// again, anything else (standard input from a pipe, a FIFO) first kept in a
// temporary file that has no name. Throws TUsageError naming `source` where
// it cannot be read (errno's reason), is a folder or cannot be kept.
class TListInput {
 public:
  TListInput(const std::string& input, std::string source);
  ~TListInput();
  TListInput(const TListInput&) = delete;
  TListInput& operator=(const TListInput&) = delete;

  // Calls `slice` with the bytes from the start, some kilobytes at a time.
  void Read(const std::function<void(std::string_view)>& slice) const;

 private:
  void Close();
  void Keep();

  std::string FSource;
  int FDescriptor = -1;
  bool FOwned = false;
  off_t FStart = 0;
};

// The encoding the options name, else the one found from every byte.
TFoundEncoding InputEncoding(const TListInput& input, const TRedListOptions& options);

// Reads the input as a red list in `encoding`, each item to `each` as it is
// read, the End last; the names of `watched` alone are watched for a second
// line (TRedListReader::WatchOnly). Throws TRedListError.
void ReadItems(const TListInput& input, const std::string& source, const TRedListOptions& options,
               const TFoundEncoding& encoding, const TRepeatedNames& watched,
               const std::function<void(TRedListItem&)>& each);
