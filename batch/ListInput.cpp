#include "batch/ListInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "batch/BatchOptions.h"

namespace {

constexpr std::size_t SliceBytes = std::size_t{1} << 16;

TUsageError ReadFailure(const std::string& source) {
  return TUsageError("cannot read " + source + ": " + std::strerror(errno));
}

}  // namespace

TListInput::TListInput(const std::string& input, std::string source) : FSource(std::move(source)) {
  FDescriptor = input == "-" ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (FDescriptor < 0) throw ReadFailure(FSource);
  FOwned = FDescriptor != STDIN_FILENO;
  struct stat file {};
  if (fstat(FDescriptor, &file) == 0 && S_ISDIR(file.st_mode)) {
    Close();
    throw TUsageError(FSource + " is a folder, not a CSV file");
  }
  FStart = S_ISREG(file.st_mode) ? lseek(FDescriptor, 0, SEEK_CUR) : -1;
  if (FStart < 0) Keep();
}

TListInput::~TListInput() { Close(); }

void TListInput::Read(const std::function<void(std::string_view)>& slice) const {
  std::string buffer(SliceBytes, '\0');
  for (off_t at = FStart;;) {
    const ssize_t n = pread(FDescriptor, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ReadFailure(FSource);
    if (n == 0) return;
    slice(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    at += n;
  }
}

void TListInput::Close() {
  if (FOwned) close(FDescriptor);
  FOwned = false;
}

// Copies what cannot be read twice into a temporary file.
void TListInput::Keep() {
  const char* folder = std::getenv("TMPDIR");
  const std::string tmp = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  const auto keepFailure = [&] {
    return TUsageError("cannot keep " + FSource + " in " + tmp + ": " + std::strerror(errno));
  };
  int kept = open(tmp.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (kept < 0) {
    std::string name = tmp + "/vanterra-batch-XXXXXX";
    kept = mkostemp(name.data(), O_CLOEXEC);
    if (kept >= 0) unlink(name.c_str());
  }
  if (kept < 0) throw keepFailure();
  std::string buffer(SliceBytes, '\0');
  for (;;) {
    const ssize_t n = read(FDescriptor, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const TUsageError error = ReadFailure(FSource);
      close(kept);
      throw error;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(kept, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const TUsageError error = keepFailure();
        close(kept);
        throw error;
      }
      done += w;
    }
  }
  Close();
  FDescriptor = kept;
  FOwned = true;
  FStart = 0;
}

TFoundEncoding InputEncoding(const TListInput& input, const TRedListOptions& options) {
  if (options.Encoding) return {*options.Encoding, false};
  TEncodingGuess guess;
  input.Read([&](std::string_view bytes) { guess.Add(bytes); });
  return guess.Found();
}

void ReadItems(const TListInput& input, const std::string& source, const TRedListOptions& options,
               const TFoundEncoding& encoding, const TRepeatedNames& watched,
               const std::function<void(TRedListItem&)>& each) {
  TRedListReader reader(source, options, encoding);
  reader.WatchOnly(&watched);
  const auto drain = [&] {
    for (TRedListItem item = reader.Next();; item = reader.Next()) {
      if (item.Kind == TRedListItem::TKind::More) return;
      each(item);
      if (item.Kind == TRedListItem::TKind::End) return;
    }
  };
  input.Read([&](std::string_view bytes) {
    reader.Add(bytes);
    drain();
  });
  reader.Close();
  drain();
}
