#pragma once
// The table of a red list's assessments: one list of columns, each a name
// and what its cell holds, that the header and every row are made from.
// In order: the taxon and its figures, the category, then the row as read
// (its line, counts and generation length) and the CR and EN limits in years
// that the category used; then the unknown meshes, the bounds, the
// categories of the bounds, the range, what decided the category and the
// warnings; then the listing's columns. A column is added to the table by
// adding it to the list. After the list's columns come the assessor's own
// (TColumns::Assessor), as the file has them, in its order.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assess/Taxon.h"

// What a column's cells hold, for a front end that keeps values rather than
// text (the R package): whole numbers, other numbers, a category of the
// ordered scale (CR, EN, VU, NT, -), or text. An empty cell is a missing value.
enum class TCellKind { Count, Number, Category, Text };

struct TTableColumn {
  using TCell = std::function<std::string(const TTaxon& taxon, const TAssessment& assessment)>;
  using TValue = std::function<double(const TTaxon& taxon, const TAssessment& assessment)>;

  TTableColumn(std::string name, TCellKind kind, TCell cell, TValue value = {})
      : Name(std::move(name)), Kind(kind), Cell(std::move(cell)), Value(std::move(value)) {}

  std::string Name;
  TCellKind Kind;
  // The cell's text, before CSV quoting.
  TCell Cell;
  // A Number cell's value as computed, which its text rounds (NaN where the
  // cell is empty, infinity for no bound, as ">1000" years); empty for the
  // other kinds, whose text is their value.
  TValue Value;
};

const std::vector<TTableColumn>& AssessmentColumns();

// The table's names of the assessor's columns (their names as read): each as
// written, but "input_" before one whose key (ColumnKey) is a column of the
// list's, of `alsoTaken` (the columns a front end adds: R's error) or of an
// assessor's column before it, as often as it takes.
std::vector<std::string> AssessorColumnNames(const std::vector<std::string>& assessorColumns,
                                             const std::vector<std::string>& alsoTaken = {});

// The cells of the header and of a taxon's row, unquoted: the list's columns,
// then the assessor's (`assessorColumns` as the header item names them;
// the taxon's AssessorFields, one for each).
std::vector<std::string> AssessmentHeaderCells(const std::vector<std::string>& assessorColumns = {});
std::vector<std::string> AssessmentCells(const TTaxon& taxon, const TAssessment& assessment);

// The same as CSV lines, without the line end.
std::string AssessmentHeader(const std::vector<std::string>& assessorColumns = {});
std::string AssessmentRow(const TTaxon& taxon, const TAssessment& assessment);

// Cells as one CSV line, each quoted where it needs to be.
std::string CsvLine(const std::vector<std::string>& cells);

// How the table is written, as CSV or as --excel writes it for a spreadsheet
// (a byte-order mark first, CR LF line ends, no cell a formula: SpreadsheetRow):
// what comes before the header, and a line of the table (header or row), as
// CsvLine writes it, with its line end.
std::string TableStart(bool excel);
std::string TableLine(const std::string& line, bool excel);
