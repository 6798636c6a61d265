#pragma once
// A red list assessed in the browser page as vanterra-batch assesses it with
// its default options: the same table, byte for byte, and the same messages
// for the rows that cannot be assessed ("file:line: column c: why").
//
// The taxa are assessed one at a time (AssessNext), so that the page can show
// its progress between them; each starts from the random source's start state.

#include <cstddef>
#include <string>
#include <vector>

#include "batch/Taxon.h"

class TWebRedList {
 public:
  // Reads the header and every row of `bytes`, the file's contents; `source`
  // names the file in messages.
  TWebRedList(const std::string& bytes, const std::string& source);

  // Why the file as a whole cannot be assessed (no header, a required column
  // missing, a quoted field never closed); "" when it can.
  const std::string& Failure() const { return FFailure; }

  std::size_t TaxonCount() const { return FTaxa.size(); }
  std::size_t Assessed() const { return FNext; }
  // Assesses the next taxon; false when all are done.
  bool AssessNext();

  // The table so far: its header, then a row for every taxon assessed.
  const std::string& Table() const { return FTable; }
  // The messages for rows left out, rows that cannot be read first, in order.
  std::vector<std::string> Errors() const;

 private:
  std::string FSource;
  std::string FFailure;
  std::vector<TTaxon> FTaxa;
  std::size_t FNext = 0;
  std::string FTable;
  std::vector<std::string> FReadErrors;
  std::vector<std::string> FAssessErrors;
};
