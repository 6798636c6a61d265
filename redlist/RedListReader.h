#pragma once
// Reading a red list as every front end reads it: the file's bytes, whole or
// slice by slice, to its taxa, the rows that cannot be assessed, and the
// warnings, with the same messages for the same file whoever reads it.
//
// The rules: a workbook, an archive or UTF-16 text is refused by its first
// bytes; the text is UTF-8 or CP932 (TextEncoding.h); the first record is the
// header, whose columns are found by name (TaxonRow.h), and a header that
// another delimiter would split into the columns says so; blank rows are
// skipped; a row holding bytes that are no text, malformed quoting or a count
// that cannot be read fails alone, named by its line. Standard library only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "redlist/Csv.h"
#include "redlist/ListDefaults.h"
#include "redlist/TaxonRow.h"
#include "redlist/TextEncoding.h"

struct TRedListOptions {
  std::optional<TEncoding> Encoding;  // as the user said; else found from the bytes
  char Delimiter = ',';
  std::int32_t DefaultRuns = DefaultRunsPerTaxon;     // for rows without a runs value
  std::string GenerationColumn = ::GenerationColumn;  // the column of the generation lengths
};

// The file as a whole cannot be read as a red list; what() says why, naming
// the file (and the header's line where that is at fault).
struct TRedListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TRowFailure {
  int Line = 0;
  std::string What;  // without the file and line
};

// One thing read: the header (once, first), a taxon, a row that failed, a
// warning, or neither yet.
struct TRedListItem {
  enum class TKind { Header, Taxon, Failure, Warning, More, End };
  TKind Kind = TKind::More;
  std::vector<std::string> AssessorColumns;  // Header: the names of TColumns::Assessor, in order
  TTaxon Taxon;                              // Taxon
  TRowFailure Failure;                       // Failure
  std::string FailedTaxon;                   // Failure: the row's taxon where its cell could be read, else ""
  std::string Warning;  // Warning: the whole message, "file:line: warning: ..." or "vanterra-batch: file: ..."
};

// The names a red list may hold more than once, found in a reading before
// with memory that does not grow with the list: each name sets bits of a
// filter of fixed size, and one whose bits are all set already may have
// come before, so its digest is kept. A name that does repeat is always kept;
// so are a few others (about 1 in 500 of a million names).
class TRepeatedNames {
 public:
  TRepeatedNames();  // holding none
  void Add(std::string_view name);
  bool MayRepeat(std::string_view name) const;

 private:
  std::vector<std::uint64_t> FBits;
  std::unordered_set<std::uint64_t> FKept;  // digests
};

// Reads a red list from bytes that arrive in slices, holding only what the
// row being read needs (and the taxa's names, to warn of one named twice).
class TRedListReader {
 public:
  // `source` names the file in messages; `encoding` is the one the text is
  // read in (RedListEncoding's, or TEncodingGuess's over the whole file).
  // What it keeps besides the row being read and the names is bounded by
  // the lines of a slice.
  TRedListReader(std::string source, const TRedListOptions& options, TFoundEncoding encoding);

  // Keeps the first line of the names `names` holds alone (none where it
  // holds none), for a list read before: the warnings are the same.
  // REQUIRES: `names` outlives the reader.
  void WatchOnly(const TRepeatedNames* names) { FWatched = names; }

  // The next slice of the file's bytes; then Close after the last.
  void Add(std::string_view bytes);
  void Close();

  // The next item: More when it needs bytes not added yet, End after the
  // last row. Throws TRedListError where the file cannot be read as a red list.
  TRedListItem Next();

 private:
  void Decode(std::string_view bytes, bool last);
  bool ReadHeader();  // false while it waits for bytes
  std::string HeaderFault(const std::string& fault) const;
  bool HoldsBadLine(const TCsvRecord& record) const;
  std::string BadRowText(const TCsvRecord& record) const;
  std::string UndecodableText() const;
  void ReadRow(const TCsvRecord& record);
  void Warn(std::string message);

  std::string FSource;
  TRedListOptions FOptions;
  TTextDecoder FDecoder;
  std::optional<TForeignLines> FForeign;  // where the encoding was found from the bytes
  TCsvStream FRecords;
  std::string FFirstBytes;  // the start of the file, as long as what tells another format
  std::string FHeaderText;  // the text from the start, until the header is read
  bool FClosed = false;
  bool FFormatChecked = false;
  std::optional<TColumns> FColumns;
  std::map<std::string, int> FFirstLine;     // of each taxon's name watched
  const TRepeatedNames* FWatched = nullptr;  // every name where none
  std::deque<TRedListItem> FReady;
};

// The encoding the options name, else the one found from the bytes, the whole file.
TFoundEncoding RedListEncoding(std::string_view bytes, const TRedListOptions& options);

// A whole red list read at once.
struct TRedList {
  std::vector<std::string> AssessorColumns;  // as the header item gives them
  std::vector<TTaxon> Taxa;
  std::vector<TRowFailure> Failures;  // in line order
};

// Reads `bytes`, the whole file, with TRedListReader; each warning goes to
// `warn` as it is read, so those before a fault are said too. Throws
// TRedListError.
TRedList ReadRedList(std::string_view bytes, const std::string& source, const TRedListOptions& options,
                     const std::function<void(const std::string&)>& warn);

// "source:line: what", as a failed row is named.
std::string RowFailureText(const std::string& source, const TRowFailure& failure);
