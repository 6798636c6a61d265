// Red lists for R: read_red_list() reads a file as vanterra-batch reads it,
// and assess() assesses the rows of a data frame as vanterra-batch assesses
// those of a file, on as many workers as asked, giving the columns of its
// table, each typed as the table's list of columns says. Both turn the
// same cells to and from R's columns (the cell kinds, the data frame as CSV
// records). Needs Rcpp and the red-list libraries.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Progress.h"
#include "assess/Listing.h"
#include "driver/ListDriver.h"
#include "redlist/Decimal.h"
#include "redlist/RedListReader.h"
#include "redlist/TaxonRow.h"
#include "report/AssessmentTable.h"
#include "report/ListSummary.h"

namespace {

// The R value of a cell: NA where it is empty (a row without a generation length).
void SetCell(SEXP column, R_xlen_t row, TCellKind kind, const std::string& text) {
  switch (kind) {
    case TCellKind::Count: {
      int value = NA_INTEGER;
      if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), value);
      INTEGER(column)[row] = value;
      break;
    }
    case TCellKind::Number: {
      double value = NA_REAL;
      if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), value);
      REAL(column)[row] = value;
      break;
    }
    case TCellKind::Category:
    case TCellKind::Text:
      SET_STRING_ELT(column, row, Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8));
      break;
  }
}

SEXP EmptyColumn(TCellKind kind, R_xlen_t rows) {
  switch (kind) {
    case TCellKind::Count: {
      Rcpp::IntegerVector column(rows, NA_INTEGER);
      return column;
    }
    case TCellKind::Number: {
      Rcpp::NumericVector column(rows, NA_REAL);
      return column;
    }
    case TCellKind::Category:
    case TCellKind::Text:
      break;
  }
  Rcpp::CharacterVector column(rows, NA_STRING);
  return column;
}

const char* KindName(TCellKind kind) {
  switch (kind) {
    case TCellKind::Count:
    case TCellKind::Number:
      return "number";
    case TCellKind::Category:
      return "category";
    case TCellKind::Text:
      break;
  }
  return "text";
}

Rcpp::String Utf8(const std::string& text) { return Rcpp::String(text, CE_UTF8); }

// A cell of the data frame as a spreadsheet writes it in a CSV file: a
// number in decimal (the shortest that reads back as the same number), a
// missing value empty.
std::string CellText(SEXP column, R_xlen_t row) {
  switch (TYPEOF(column)) {
    case INTSXP: {
      const int value = INTEGER(column)[row];
      return value == NA_INTEGER ? std::string() : std::to_string(value);
    }
    case REALSXP: {
      const double value = REAL(column)[row];
      if (ISNAN(value)) return std::string();
      // A whole number in digits, as a count is written ("100000", not "1e+05").
      if (value == std::trunc(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
      return ShortestDecimal(value);
    }
    case STRSXP: {
      const SEXP text = STRING_ELT(column, row);
      return text == NA_STRING ? std::string() : std::string(Rf_translateCharUTF8(text));
    }
    default:
      Rcpp::stop("a column of the survey is neither numbers nor text");
  }
}

// One row of the data frame as the reader sees a record of the file.
TCsvRecord RowRecord(const Rcpp::List& cells, R_xlen_t row, int line) {
  TCsvRecord record;
  record.Line = line;
  record.LastLine = line;
  for (R_xlen_t c = 0; c < cells.size(); ++c) record.Fields.push_back(CellText(cells[c], row));
  return record;
}

struct TRowOutcome {
  std::optional<TTaxon> Taxon;
  std::optional<TAssessment> Assessment;
  std::string Error;
};

// Assesses the rows' taxa on `threads` workers, through the list driver,
// while R's thread shows the progress and watches for an interrupt, which
// cancels the rest and unwinds once every worker has stopped.
void AssessOnWorkers(std::vector<TRowOutcome>& rows, bool fromMonteCarlo, std::int32_t draws, TAttitude attitude,
                     unsigned threads, TRProgress& progress) {
  std::int64_t total = 0;
  for (const TRowOutcome& row : rows)
    if (row.Taxon) total += TaxonWork(*row.Taxon);
  std::atomic<std::int64_t> advanced{0};
  std::size_t next = 0;  // the row the driver gives back next, in order
  const auto skipFailed = [&] {
    while (next < rows.size() && !rows[next].Taxon) ++next;
  };
  TListDriver<TAssessment> list(
      threads,
      [&](const TTaxon& taxon, const std::function<void()>& afterEachRun) {
        return AssessTaxon(taxon, fromMonteCarlo, nullptr, draws, afterEachRun, attitude);
      },
      [&](TListRow<TAssessment>& done) {
        skipFailed();
        TRowOutcome& row = rows[next++];
        row.Error = std::move(done.Failure);
        row.Assessment = std::move(done.Result);
      },
      [&](std::int64_t work) { advanced += work; }, {},
      [&] { progress.Check(total > 0 ? static_cast<double>(advanced) / static_cast<double>(total) : 1.0); });
  for (const TRowOutcome& row : rows) {
    if (!row.Taxon) continue;
    TRedListItem item;
    item.Kind = TRedListItem::TKind::Taxon;
    item.Taxon = *row.Taxon;
    list.Take(item);
  }
  list.Finish();
}

}  // namespace

extern "C" SEXP vanterra_assess(SEXP namesIn, SEXP cellsIn, SEXP linesIn, SEXP earlierIn, SEXP runsIn, SEXP drawsIn,
                                SEXP fromMonteCarloIn, SEXP attitudeIn, SEXP threadsIn, SEXP show) {
  BEGIN_RCPP
  const std::vector<std::string> header = Rcpp::as<std::vector<std::string>>(namesIn);
  const Rcpp::List cells(cellsIn);
  const Rcpp::IntegerVector lines(linesIn);
  const Rcpp::CharacterVector earlier(earlierIn);
  const std::int32_t defaultRuns = Rcpp::as<std::int32_t>(runsIn);
  const std::int32_t draws = Rcpp::as<std::int32_t>(drawsIn);
  const bool fromMonteCarlo = Rcpp::as<bool>(fromMonteCarloIn);
  const std::optional<TAttitude> attitude = AttitudeNamed(Rcpp::as<std::string>(attitudeIn));
  if (!attitude) Rcpp::stop("no such attitude");
  const unsigned threads = Rcpp::as<unsigned>(threadsIn);
  const R_xlen_t n = lines.size();

  const TColumns columns = TColumns::FromHeader(header);
  std::vector<std::string> assessorColumns;
  for (const auto& [position, name] : columns.Assessor) assessorColumns.push_back(name);

  std::vector<TRowOutcome> rows(static_cast<std::size_t>(n));
  Rcpp::CharacterVector taxonNames(n, NA_STRING);
  for (R_xlen_t r = 0; r < n; ++r) {
    TRowOutcome& row = rows[static_cast<std::size_t>(r)];
    const TCsvRecord record = RowRecord(cells, r, lines[r]);
    const std::string_view name = Trimmed(record.Fields[static_cast<std::size_t>(columns.Taxon)]);
    if (!name.empty()) taxonNames[r] = Utf8(std::string(name));
    if (!Rcpp::CharacterVector::is_na(earlier[r])) {
      row.Error = Rcpp::as<std::string>(earlier[r]);
      continue;
    }
    row.Error = RowFailureOf([&] { row.Taxon = ReadTaxon(record, columns, defaultRuns); });
    if (!row.Error.empty()) row.Taxon.reset();
  }

  TRProgress progress(show);
  AssessOnWorkers(rows, fromMonteCarlo, draws, *attitude, threads, progress);
  progress.Check(1.0);

  // The table's columns, then the assessor's as text, as vanterra-batch writes them.
  const std::vector<TTableColumn>& table = AssessmentColumns();
  const std::vector<std::string> tableHeader = AssessmentHeaderCells(assessorColumns);
  const auto width = static_cast<R_xlen_t>(tableHeader.size());
  Rcpp::List values(width);
  Rcpp::CharacterVector names(width);
  Rcpp::CharacterVector kinds(width);
  std::vector<std::vector<std::string>> tableCells(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].Assessment) tableCells[r] = AssessmentCells(*rows[r].Taxon, *rows[r].Assessment);
  for (std::size_t c = 0; c < tableHeader.size(); ++c) {
    const TCellKind kind = c < table.size() ? table[c].Kind : TCellKind::Text;
    Rcpp::RObject column(EmptyColumn(kind, n));
    for (R_xlen_t r = 0; r < n; ++r)
      if (!tableCells[static_cast<std::size_t>(r)].empty())
        SetCell(column, r, kind, tableCells[static_cast<std::size_t>(r)][c]);
    values[static_cast<R_xlen_t>(c)] = column;
    names[static_cast<R_xlen_t>(c)] = Utf8(tableHeader[c]);
    kinds[static_cast<R_xlen_t>(c)] = KindName(kind);
  }
  values.names() = names;
  Rcpp::CharacterVector errors(n, NA_STRING);
  for (R_xlen_t r = 0; r < n; ++r)
    if (!rows[static_cast<std::size_t>(r)].Error.empty()) errors[r] = Utf8(rows[static_cast<std::size_t>(r)].Error);
  return Rcpp::List::create(Rcpp::Named("columns") = values, Rcpp::Named("kinds") = kinds,
                            Rcpp::Named("error") = errors, Rcpp::Named("taxon") = taxonNames,
                            Rcpp::Named("line") = lines);
  END_RCPP
}

namespace {

// A red list's inputs as columns, one row a row of the file in line order:
// the taxa as read, and the rows that cannot be assessed with their reason.
class TInputColumns {
 public:
  TInputColumns(std::size_t rows, std::vector<std::string> assessorColumns)
      : FAssessorNames(std::move(assessorColumns)) {
    const auto n = static_cast<R_xlen_t>(rows);
    for (std::size_t i = 0; i < FAssessorNames.size(); ++i) FAssessor.emplace_back(n, NA_STRING);
    FTaxon = Rcpp::CharacterVector(n, NA_STRING);
    for (Rcpp::IntegerVector& column : FAbundance) column = Rcpp::IntegerVector(n, NA_INTEGER);
    for (Rcpp::IntegerVector& column : FChanges) column = Rcpp::IntegerVector(n, NA_INTEGER);
    FRuns = Rcpp::IntegerVector(n, NA_INTEGER);
    FGenerationYears = Rcpp::NumericVector(n, NA_REAL);
    FUnknown = Rcpp::IntegerVector(n, NA_INTEGER);
    FLine = Rcpp::IntegerVector(n, NA_INTEGER);
    FError = Rcpp::CharacterVector(n, NA_STRING);
  }

  // A taxon read without a default for its runs: 0 where its row has none.
  void AddTaxon(const TTaxon& taxon) {
    const R_xlen_t r = FNext++;
    FTaxon[r] = Utf8(taxon.Name);
    for (std::size_t i = 0; i < FAbundance.size(); ++i) FAbundance[i][r] = taxon.Abundance[i];
    for (std::size_t i = 0; i < FChanges.size(); ++i) FChanges[i][r] = taxon.Changes[i];
    FRuns[r] = taxon.Runs > 0 ? taxon.Runs : NA_INTEGER;
    FGenerationYears[r] = taxon.GenerationYears.value_or(NA_REAL);
    FUnknown[r] = taxon.Unknown;
    FLine[r] = taxon.Line;
    for (std::size_t i = 0; i < FAssessor.size() && i < taxon.AssessorFields.size(); ++i)
      FAssessor[i][r] = Utf8(taxon.AssessorFields[i].Value);
  }

  void AddFailure(const TRowFailure& failure) {
    const R_xlen_t r = FNext++;
    FLine[r] = failure.Line;
    FError[r] = Utf8(failure.What);
  }

  Rcpp::List Columns() const {
    Rcpp::List list;
    list.push_back(FTaxon, "taxon");
    for (std::size_t i = 0; i < FAbundance.size(); ++i) list.push_back(FAbundance[i], AbundanceColumns[i]);
    for (std::size_t i = 0; i < FChanges.size(); ++i) list.push_back(FChanges[i], ChangeColumns[i]);
    list.push_back(FRuns, "runs");
    list.push_back(FGenerationYears, "generation_years");
    list.push_back(FUnknown, "unknown");
    list.push_back(FLine, "line");
    // The assessor's columns as the file names them, for assess() to carry through.
    for (std::size_t i = 0; i < FAssessor.size(); ++i) list.push_back(FAssessor[i], FAssessorNames[i]);
    return list;
  }
  const Rcpp::CharacterVector& Errors() const { return FError; }

 private:
  R_xlen_t FNext = 0;
  Rcpp::CharacterVector FTaxon;
  std::array<Rcpp::IntegerVector, 4> FAbundance;
  std::array<Rcpp::IntegerVector, 6> FChanges;
  Rcpp::IntegerVector FRuns;
  Rcpp::NumericVector FGenerationYears;
  Rcpp::IntegerVector FUnknown;
  Rcpp::IntegerVector FLine;
  Rcpp::CharacterVector FError;
  std::vector<std::string> FAssessorNames;
  std::vector<Rcpp::CharacterVector> FAssessor;
};

}  // namespace

extern "C" SEXP vanterra_read_red_list(SEXP bytesIn, SEXP sourceIn, SEXP encodingIn, SEXP delimiterIn) {
  BEGIN_RCPP
  const Rcpp::RawVector bytes(bytesIn);
  const std::string source = Rcpp::as<std::string>(sourceIn);
  TRedListOptions options;
  // "utf-8" or "cp932", as the R side names them.
  if (!Rf_isNull(encodingIn))
    options.Encoding = Rcpp::as<std::string>(encodingIn) == "cp932" ? TEncoding::Cp932 : TEncoding::Utf8;
  options.Delimiter = Rcpp::as<std::string>(delimiterIn).at(0);
  // No default runs: a row without a runs value keeps NA, for assess() to fill.
  options.DefaultRuns = 0;
  std::vector<std::string> warnings;
  const TRedList list =
      ReadRedList(std::string_view(reinterpret_cast<const char*>(RAW(bytes)), static_cast<std::size_t>(bytes.size())),
                  source, options, [&](const std::string& warning) { warnings.push_back(warning); });
  TInputColumns columns(list.Taxa.size() + list.Failures.size(), list.AssessorColumns);
  std::size_t failure = 0;
  for (const TTaxon& taxon : list.Taxa) {
    for (; failure < list.Failures.size() && list.Failures[failure].Line < taxon.Line; ++failure)
      columns.AddFailure(list.Failures[failure]);
    columns.AddTaxon(taxon);
  }
  for (; failure < list.Failures.size(); ++failure) columns.AddFailure(list.Failures[failure]);
  Rcpp::CharacterVector warningTexts;
  for (const std::string& warning : warnings) warningTexts.push_back(Utf8(warning));
  return Rcpp::List::create(Rcpp::Named("taxa") = columns.Columns(), Rcpp::Named("error") = columns.Errors(),
                            Rcpp::Named("warnings") = warningTexts);
  END_RCPP
}
