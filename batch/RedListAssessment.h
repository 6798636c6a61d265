#pragma once
// A red list assessed taxon by taxon as vanterra-batch assesses it with its
// default options, for a front end that shows its progress between taxa (the
// page's red-list view): the same reader, the same table and the same
// messages as the program, so that for any file the table is the program's
// byte for byte and the messages are the lines it writes on standard error.
// Each taxon starts from the random source's start state. Standard library only.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchSummary.h"
#include "batch/RedListReader.h"

class TRedListAssessment {
 public:
  // The file's bytes then come by Add and Close, read in `encoding`
  // (FindEncoding's for the whole file); `source` names it in messages.
  TRedListAssessment(std::string source, TFoundEncoding encoding);

  // The next slice of the file; Close after the last. The rows are read as
  // far as the bytes go.
  void Add(std::string_view bytes);
  void Close();

  // Assesses the next taxon read; false when none waits.
  bool AssessNext();

  // Why the file as a whole cannot be assessed, as the program says it after
  // "vanterra-batch: "; "" when it can. The warnings said before it stay.
  const std::string& Failure() const { return FFailure; }
  // Whether every row is read (or the file failed).
  bool ReadAll() const { return FReadAll; }
  std::size_t TaxaRead() const { return FTaxaRead; }
  std::size_t TaxaAssessed() const { return FTaxaRead - FWaiting.size(); }
  // The rows that could not be read or assessed so far.
  std::size_t FailedRows() const { return FSummary.FailedRows(); }

  // The table so far, header first, as cells and as the program's CSV.
  const std::vector<std::vector<std::string>>& Cells() const { return FCells; }
  std::string Table() const;
  // The program's lines on standard error so far, without the summary: the
  // warnings, then the rows that failed in line order.
  std::vector<std::string> Messages() const;

 private:
  void Read();

  std::string FSource;
  TRedListReader FReader;
  std::string FFailure;
  bool FReadAll = false;
  std::size_t FTaxaRead = 0;
  std::deque<TTaxon> FWaiting;
  std::vector<std::vector<std::string>> FCells;
  std::vector<std::string> FWarnings;
  TBatchSummary FSummary;
};
