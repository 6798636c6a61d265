#pragma once
// A red list assessed as vanterra-batch with its default options assesses
// it, for a front end that reads the file slice by slice and may assess its
// taxa elsewhere, several at a time (the page's red-list view, on one Web
// Worker a core): the same reader, the same table and the same messages as
// the program, so that for any file the table is the program's byte for byte
// and the messages are the lines it writes on standard error, whatever the
// number of workers and the order their assessments come back in.
//
// The list reads taxa as far as the bytes go and hands them out by NextTaxon,
// each with its place in the table; an assessment made anywhere (AssessRow)
// comes back by Assessed. Each taxon starts from the random source's start
// state. It keeps the table's rows and, of the messages, only the first
// MessageLimit: a file of a million bad rows costs the list no more than the
// rows it waits on. Standard library only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assess/Listing.h"
#include "redlist/ListDefaults.h"
#include "redlist/RedListReader.h"
#include "report/ListSummary.h"

// A taxon's row of the table, or why it failed, as its assessment gives it.
struct TAssessedRow {
  int Line = 0;
  std::vector<std::string> Cells;  // unquoted; none where it failed
  std::string Failure;             // as a failed row is named after its line; "" where assessed
};

// Assesses a taxon as the program does with its defaults, or with `draws`
// Dirichlet draws for the bounds, the listing of `attitude` and protection
// that succeeds with probability protectionSuccess (its --draws, --attitude
// and --protection-success).
TAssessedRow AssessRow(const TTaxon& taxon, std::int32_t draws = DefaultDraws, TAttitude attitude = TAttitude::Best,
                       double protectionSuccess = DefaultProtectionSuccess);

// A taxon and an assessed row as bytes, to pass them between workers that
// share no memory; read back exactly as they were.
std::string TaxonBytes(const TTaxon& taxon);
TTaxon TaxonFromBytes(std::string_view bytes);
std::string RowBytes(const TAssessedRow& row);
TAssessedRow RowFromBytes(std::string_view bytes);

// A taxon handed out, with its place in the table (from 0, in the file's order).
struct TListedTaxon {
  std::size_t Index = 0;
  TTaxon Taxon;
};

class TRedListAssessment {
 public:
  // The messages kept; the rest are counted.
  static constexpr std::size_t MessageLimit = MessagesShown;

  // The file's bytes then come by Add and Close, read in `encoding`
  // (FindEncoding's or TEncodingGuess's for the whole file); `source` names
  // it in messages; a row without a runs value has `defaultRuns` (--runs);
  // the generation lengths are read from `generationColumn`
  // (--generation-column).
  TRedListAssessment(std::string source, TFoundEncoding encoding, std::int32_t defaultRuns = DefaultRunsPerTaxon,
                     std::string generationColumn = GenerationColumn);

  // The next slice of the file; Close after the last. The rows are read as
  // far as the bytes go.
  void Add(std::string_view bytes);
  void Close();

  // The next taxon read and not yet handed out, if any.
  std::optional<TListedTaxon> NextTaxon();
  // The taxa read and not yet handed out.
  std::size_t Waiting() const { return FWaiting.size(); }
  // The assessment of the taxon handed out at `index`.
  void Assessed(std::size_t index, TAssessedRow row);
  // Assesses the next taxon here; false when none waits.
  bool AssessNext();

  // Why the file as a whole cannot be assessed, as the program says it after
  // "vanterra-batch: "; "" when it can. The warnings said before it stay.
  const std::string& Failure() const { return FFailure; }
  // Whether every row is read (or the file failed).
  bool ReadAll() const { return FReadAll; }
  std::size_t TaxaRead() const { return FRows.size(); }
  std::size_t TaxaAssessed() const { return FTaxaAssessed; }
  // The rows that could not be read or assessed so far.
  std::size_t FailedRows() const { return FFailedRows; }

  // The rows assessed since the last call, each with its place in the table,
  // for a front end that shows rows as they come.
  std::vector<std::pair<std::size_t, std::vector<std::string>>> TakeAssessed();
  // Keeps of the taxa assessed only those before the first one that is not,
  // for a list stopped part way: its table is then the start of the whole
  // list's, with no gaps. Returns how many taxa it holds.
  std::size_t KeepUnbrokenStart();

  // The table of the taxa assessed so far, in the file's order, header first:
  // as cells, as the program's CSV, and as its --excel table.
  std::vector<std::vector<std::string>> Cells() const;
  std::vector<std::string> HeaderCells() const;
  std::string Table() const;
  std::string ExcelTable() const;
  // The program's lines on standard error so far, without the summary: the
  // warnings, then the rows that failed in line order; the first
  // MessageLimit of them.
  std::vector<std::string> Messages() const;
  // How many lines Messages leaves out.
  std::size_t MessagesLeftOut() const;
  // How many of the taxa assessed so far were listed in each category (their
  // red_list_category) and fell into it by criterion E, as the program's
  // summary counts them.
  std::vector<TCategoryCount> Counts() const;

 private:
  void Read();
  void Failed(TRowFailure failure);
  std::string WholeTable(bool excel) const;

  std::string FSource;
  TRedListReader FReader;
  std::string FFailure;
  std::vector<std::string> FAssessorColumns;  // as the header names them
  bool FReadAll = false;
  std::deque<TListedTaxon> FWaiting;
  // A row for every taxon read, empty until it is assessed (or where it failed).
  std::vector<std::vector<std::string>> FRows;
  std::vector<bool> FDone;                  // for each taxon read, whether it is assessed (or failed so)
  std::vector<std::size_t> FNewlyAssessed;  // since TakeAssessed
  std::size_t FTaxaAssessed = 0;
  std::vector<std::string> FWarnings;  // the first MessageLimit
  std::size_t FWarningCount = 0;
  // The failures with the lowest lines, at most twice MessageLimit between trims.
  std::vector<TRowFailure> FFailures;
  std::size_t FFailedRows = 0;
};
