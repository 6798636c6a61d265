// Red lists for R: read_red_list() reads a file as vanterra-batch reads it,
// assess() assesses the rows of a data frame as vanterra-batch assesses those
// of a file, on as many workers as asked, and exact_curve() gives the rows'
// exact curves by the same reading; with the table's list of columns, whose
// numbers R gets as computed. The rows are given back in order and written
// into R's columns ChunkRows at a time, so that what C++ holds does not grow
// with the list: only R's result does.
// Needs Rcpp and the red-list libraries.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Progress.h"
#include "RColumns.h"
#include "assess/Listing.h"
#include "assess/SurveyQuantities.h"
#include "assess/Taxon.h"
#include "driver/ListDriver.h"
#include "model/Periods.h"
#include "redlist/ListOptions.h"
#include "redlist/RedListReader.h"
#include "redlist/ShownText.h"
#include "redlist/TaxonRow.h"
#include "redlist/TextEncoding.h"
#include "report/AssessmentTable.h"
#include "report/ListSummary.h"

namespace {

constexpr std::size_t ChunkRows = 4096;

const char* KindName(TCellKind kind) {
  switch (kind) {
    case TCellKind::Count:
      return "count";
    case TCellKind::Number:
      return "number";
    case TCellKind::Category:
      return "category";
    case TCellKind::Text:
      break;
  }
  return "text";
}

// The rows of a data frame as the reader sees the records of a file: the
// header from the names, a row's fields from its cells.
class TFrameRows {
 public:
  TFrameRows(SEXP namesIn, SEXP cellsIn, SEXP linesIn)
      : FHeader(Rcpp::as<std::vector<std::string>>(namesIn)), FCells(cellsIn), FLines(linesIn) {
    if (FCells.size() != static_cast<R_xlen_t>(FHeader.size()))
      throw std::invalid_argument("the names and the columns differ in number");
    CheckColumns(FCells, FHeader, FLines.size());
  }

  R_xlen_t Count() const { return FLines.size(); }
  int Line(R_xlen_t row) const { return FLines[row]; }
  const std::vector<std::string>& Header() const { return FHeader; }

  TCsvRecord Record(R_xlen_t row) const {
    TCsvRecord record;
    record.Line = FLines[row];
    record.LastLine = record.Line;
    record.Fields.reserve(FHeader.size());
    for (R_xlen_t c = 0; c < FCells.size(); ++c) record.Fields.push_back(CellText(FCells[c], row));
    return record;
  }

 private:
  std::vector<std::string> FHeader;
  Rcpp::List FCells;
  Rcpp::IntegerVector FLines;
};

struct TRowOutcome {
  std::optional<TTaxon> Taxon;
  std::optional<TAssessment> Assessment;
  std::string Error;
  std::string Name;  // the taxon's, or the cell a failed row names it by
};

// The result's columns, made up front: each kind as R keeps it (counts as
// integers, numbers as doubles, categories and text as strings), or every
// one as the table's text; then the assessor's columns as text, as
// vanterra-batch writes them after the table's.
class TResultColumns {
 public:
  TResultColumns(R_xlen_t rows, bool asText, std::vector<std::string> assessorNames)
      : FAsText(asText),
        FAssessorNames(std::move(assessorNames)),
        FValues(static_cast<R_xlen_t>(Table().size() + FAssessorNames.size())) {
    for (std::size_t c = 0; c < Table().size(); ++c)
      FValues[static_cast<R_xlen_t>(c)] = NewVector(TypeOf(Table()[c].Kind), rows);
    for (std::size_t c = Table().size(); c < Table().size() + FAssessorNames.size(); ++c)
      FValues[static_cast<R_xlen_t>(c)] = NewVector(STRSXP, rows);
  }

  // Fills rows first .. first + rows.size() - 1; a row not assessed is NA.
  void Fill(R_xlen_t first, const std::vector<TRowOutcome>& rows) {
    for (std::size_t c = 0; c < Table().size(); ++c) {
      const TTableColumn& column = Table()[c];
      const SEXP values = FValues[static_cast<R_xlen_t>(c)];
      const SEXPTYPE type = TYPEOF(values);
      std::vector<std::string> texts(type == STRSXP ? rows.size() : 0);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const R_xlen_t r = first + static_cast<R_xlen_t>(i);
        const TRowOutcome& row = rows[i];
        if (type == STRSXP) {
          if (row.Assessment) texts[i] = column.Cell(*row.Taxon, *row.Assessment);
        } else if (type == INTSXP) {
          INTEGER(values)[r] = row.Assessment ? Count(column.Cell(*row.Taxon, *row.Assessment)) : NA_INTEGER;
        } else {
          REAL(values)[r] = row.Assessment ? column.Value(*row.Taxon, *row.Assessment) : NA_REAL;
        }
      }
      if (type == STRSXP) SetStrings(values, first, texts, true);
    }
    // The assessor's cells as written, an empty one empty; NA where the row was not assessed.
    for (std::size_t a = 0; a < FAssessorNames.size(); ++a) {
      const SEXP values = FValues[static_cast<R_xlen_t>(Table().size() + a)];
      std::vector<std::string> texts(rows.size());
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Assessment && a < rows[i].Taxon->AssessorFields.size())
          texts[i] = rows[i].Taxon->AssessorFields[a].Value;
      SetStrings(values, first, texts, false);
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].Assessment) SET_STRING_ELT(values, first + static_cast<R_xlen_t>(i), NA_STRING);
    }
  }

  Rcpp::List Columns() const {
    Rcpp::List columns = FValues;
    Rcpp::CharacterVector names;
    for (const TTableColumn& column : Table()) names.push_back(column.Name);
    for (const std::string& name : FAssessorNames) names.push_back(Utf8String(name));
    columns.names() = names;
    return columns;
  }

 private:
  static const std::vector<TTableColumn>& Table() { return AssessmentColumns(); }

  SEXPTYPE TypeOf(TCellKind kind) const {
    if (FAsText) return STRSXP;
    switch (kind) {
      case TCellKind::Count:
        return INTSXP;
      case TCellKind::Number:
        return REALSXP;
      case TCellKind::Category:
      case TCellKind::Text:
        break;
    }
    return STRSXP;
  }

  static int Count(const std::string& text) { return text.empty() ? NA_INTEGER : std::stoi(text); }

  bool FAsText;
  std::vector<std::string> FAssessorNames;
  Rcpp::List FValues;
};

// Reads a row of the frame as the program reads a record, unless an earlier
// reading failed it: its error then stays.
TRowOutcome ReadRow(const TFrameRows& frame, const TColumns& columns, R_xlen_t r, std::int32_t defaultRuns,
                    const Rcpp::CharacterVector& earlier) {
  TRowOutcome row;
  const TCsvRecord record = frame.Record(r);
  row.Name = std::string(Trimmed(record.Fields[static_cast<std::size_t>(columns.Taxon)]));
  const SEXP previous = STRING_ELT(earlier, r);
  if (previous != NA_STRING) {
    row.Error = std::string(CHAR(previous), static_cast<std::size_t>(LENGTH(previous)));
    return row;
  }
  row.Error = RowFailureOf([&] { row.Taxon = ReadTaxon(record, columns, defaultRuns); });
  if (!row.Error.empty()) row.Taxon.reset();
  return row;
}

// The rows assessed on `threads` workers through the list driver, given back
// in order to `done` (on R's thread) while that thread shows the progress
// and watches for an interrupt, which cancels the rest and unwinds once every
// worker has stopped. Every run and every walk of draws looks for the cancel.
// The frame is read twice, first for the work its taxa take, so that the
// progress counts work and C++ holds no more rows than the driver's window.
void AssessRows(const TFrameRows& frame, const TColumns& columns, std::int32_t defaultRuns,
                const Rcpp::CharacterVector& earlier, bool fromMonteCarlo, std::int32_t draws, TAttitude attitude,
                double protectionSuccess, std::uint32_t seed, unsigned threads, SEXP show,
                std::vector<std::string>& notes, const std::function<void(TRowOutcome&)>& done) {
  std::int64_t total = 0;
  for (R_xlen_t r = 0; r < frame.Count(); ++r)
    if (const TRowOutcome row = ReadRow(frame, columns, r, defaultRuns, earlier); row.Taxon)
      total += TaxonWork(*row.Taxon);
  std::atomic<std::int64_t> advanced{0};
  TRProgress progress(show);
  TListDriver<TAssessment> list(
      threads,
      [&](const TTaxon& taxon, const std::function<void()>& afterEachRun) {
        TAssessExtras extras;
        extras.Seed = seed;
        extras.AfterEachDrawWalk = [&] {
          if (list.Cancelled()) throw TListCancelled{};
        };
        return AssessTaxon(taxon, fromMonteCarlo, nullptr, draws, afterEachRun, attitude, protectionSuccess, extras);
      },
      [&](TListRow<TAssessment>& listRow) {
        TRowOutcome row;
        row.Taxon = std::move(listRow.Taxon);
        row.Assessment = std::move(listRow.Result);
        row.Error = std::move(listRow.Failure);
        row.Name = std::move(listRow.Name);
        done(row);
      },
      [&](std::int64_t work) { advanced += work; }, [&](const std::string& note) { notes.push_back(note); },
      [&] { progress.Check(total > 0 ? static_cast<double>(advanced) / static_cast<double>(total) : 1.0); });
  for (R_xlen_t r = 0; r < frame.Count(); ++r) {
    TRowOutcome row = ReadRow(frame, columns, r, defaultRuns, earlier);
    TRedListItem item;
    if (row.Taxon) {
      item.Kind = TRedListItem::TKind::Taxon;
      item.Taxon = std::move(*row.Taxon);
    } else {
      item.Kind = TRedListItem::TKind::Failure;
      item.Failure = {frame.Line(r), std::move(row.Error)};
      item.FailedTaxon = std::move(row.Name);
    }
    list.Take(item);
  }
  list.Finish();
  progress.Check(1.0);
}

// The exact curve of a taxon read from its row, as AssessTaxon computes its
// best estimate.
TExtinctionCurve ExactCurveOf(const TTaxon& taxon) {
  const TMeshes meshes{taxon.Abundance, taxon.Unknown};
  const TBestWalk best = WalkBestEstimate(ClassShares(WeighedChanges(taxon.Changes)), meshes);
  return BestExtinction(best.Walk.Empty, meshes);
}

}  // namespace

extern "C" SEXP vanterra_assess(SEXP namesIn, SEXP cellsIn, SEXP linesIn, SEXP earlierIn, SEXP runsIn, SEXP drawsIn,
                                SEXP fromMonteCarloIn, SEXP attitudeIn, SEXP protectionSuccessIn, SEXP threadsIn,
                                SEXP show, SEXP seedIn, SEXP asTextIn) {
  BEGIN_RCPP
  const TFrameRows frame(namesIn, cellsIn, linesIn);
  const Rcpp::CharacterVector earlier(earlierIn);
  const std::int32_t defaultRuns = Rcpp::as<std::int32_t>(runsIn);
  const std::int32_t draws = Rcpp::as<std::int32_t>(drawsIn);
  const bool fromMonteCarlo = Rcpp::as<bool>(fromMonteCarloIn);
  const std::optional<TAttitude> attitude = AttitudeNamed(Rcpp::as<std::string>(attitudeIn));
  if (!attitude) throw std::invalid_argument("no such attitude");
  const double protectionSuccess = Rcpp::as<double>(protectionSuccessIn);
  const unsigned threads = Rcpp::as<unsigned>(threadsIn);
  const auto seed = static_cast<std::uint32_t>(Rcpp::as<double>(seedIn));
  const R_xlen_t n = frame.Count();
  if (earlier.size() != n) throw std::invalid_argument("the earlier errors and the rows differ in number");

  const TColumns columns = TColumns::FromHeader(frame.Header());
  std::vector<std::string> assessor;
  for (const auto& [position, name] : columns.Assessor) assessor.push_back(name);

  // The rows given back are written into R's columns ChunkRows at a time.
  // R's result adds the column error, which an assessor's column of that name leaves.
  TResultColumns result(n, Rcpp::as<bool>(asTextIn), AssessorColumnNames(assessor, {"error"}));
  const SEXP errors = PROTECT(NewVector(STRSXP, n));
  const SEXP taxonNames = PROTECT(NewVector(STRSXP, n));
  std::vector<TRowOutcome> held;
  R_xlen_t written = 0;
  const auto write = [&] {
    result.Fill(written, held);
    std::vector<std::string> why(held.size());
    std::vector<std::string> names(held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      why[i] = held[i].Error;
      names[i] = held[i].Name;
    }
    SetStrings(errors, written, why, true);
    SetStrings(taxonNames, written, names, true);
    written += static_cast<R_xlen_t>(held.size());
    held.clear();
  };
  std::vector<std::string> notes;
  AssessRows(frame, columns, defaultRuns, earlier, fromMonteCarlo, draws, *attitude, protectionSuccess, seed, threads,
             show, notes, [&](TRowOutcome& row) {
               held.push_back(std::move(row));
               if (held.size() == ChunkRows) write();
             });
  write();
  Rcpp::CharacterVector noteTexts(NewVector(STRSXP, static_cast<R_xlen_t>(notes.size())));
  SetStrings(noteTexts, 0, notes, false);
  const Rcpp::List list = Rcpp::List::create(Rcpp::Named("columns") = result.Columns(), Rcpp::Named("error") = errors,
                                             Rcpp::Named("taxon") = taxonNames, Rcpp::Named("notes") = noteTexts);
  UNPROTECT(2);
  return list;
  END_RCPP
}

// The exact curve of each row, in percent at every tenth year (a row a
// column), as assess() computes its exact_ columns, read by the same rules;
// with the rows that cannot be read and why.
extern "C" SEXP vanterra_exact_curves(SEXP namesIn, SEXP cellsIn, SEXP linesIn) {
  BEGIN_RCPP
  const TFrameRows frame(namesIn, cellsIn, linesIn);
  const R_xlen_t n = frame.Count();
  const TColumns columns = TColumns::FromHeader(frame.Header());
  const SEXP curves = PROTECT(NewVector(REALSXP, static_cast<R_xlen_t>(Periods + 1) * n));
  const SEXP errors = PROTECT(NewVector(STRSXP, n));
  const Rcpp::CharacterVector none(n, NA_STRING);
  std::vector<std::string> why(static_cast<std::size_t>(n));
  for (R_xlen_t r = 0; r < n; ++r) {
    const TRowOutcome row = ReadRow(frame, columns, r, 1, none);
    double* curve = REAL(curves) + r * (Periods + 1);
    for (int s = 0; s <= Periods; ++s) curve[s] = NA_REAL;
    if (row.Taxon) {
      const TExtinctionCurve exact = ExactCurveOf(*row.Taxon);
      for (int s = 0; s <= Periods; ++s) curve[s] = exact[static_cast<std::size_t>(s)] * 100;
    }
    why[static_cast<std::size_t>(r)] = row.Error;
    if (r % 1024 == 0) Rcpp::checkUserInterrupt();
  }
  SetStrings(errors, 0, why, true);
  const Rcpp::List list = Rcpp::List::create(Rcpp::Named("curves") = curves, Rcpp::Named("error") = errors);
  UNPROTECT(2);
  return list;
  END_RCPP
}

// The table's columns, in order, with the kind of each.
extern "C" SEXP vanterra_columns() {
  BEGIN_RCPP
  Rcpp::CharacterVector names;
  Rcpp::CharacterVector kinds;
  for (const TTableColumn& column : AssessmentColumns()) {
    names.push_back(column.Name);
    kinds.push_back(KindName(column.Kind));
  }
  return Rcpp::List::create(Rcpp::Named("name") = names, Rcpp::Named("kind") = kinds);
  END_RCPP
}

// The reader's count columns: the abundance classes, then the changes.
extern "C" SEXP vanterra_count_columns() {
  BEGIN_RCPP
  return Rcpp::List::create(
      Rcpp::Named("abundance") = Rcpp::CharacterVector(AbundanceColumns.begin(), AbundanceColumns.end()),
      Rcpp::Named("changes") = Rcpp::CharacterVector(ChangeColumns.begin(), ChangeColumns.end()));
  END_RCPP
}

namespace {

// Why a taxon's text cannot be R's: the first cell holding a NUL byte.
std::optional<std::string> NulCell(const TTaxon& taxon) {
  const auto holdsNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  const auto said = [](const std::string& column, const std::string& text) {
    return "column " + column + ": " + QuotedText(text) + " holds a NUL byte, which R's text cannot";
  };
  if (holdsNul(taxon.Name)) return said("taxon", taxon.Name);
  for (const TAssessorField& field : taxon.AssessorFields)
    if (holdsNul(field.Value)) return said(field.Name, field.Value);
  return std::nullopt;
}

// A red list's inputs as columns, one row a row of the file in line order:
// the taxa as read, and the rows that cannot be assessed with their reason.
class TInputColumns {
 public:
  TInputColumns(std::size_t rows, std::vector<std::string> assessorNames)
      : FRows(rows), FAssessorNames(std::move(assessorNames)), FAssessor(FAssessorNames.size()) {
    for (std::vector<std::string>& column : FAssessor) column.assign(rows, std::string());
    FIsTaxon.assign(rows, false);
    const auto n = static_cast<R_xlen_t>(rows);
    FTaxon.assign(rows, std::string());
    for (Rcpp::IntegerVector& column : FAbundance) column = Rcpp::IntegerVector(n, NA_INTEGER);
    for (Rcpp::IntegerVector& column : FChanges) column = Rcpp::IntegerVector(n, NA_INTEGER);
    FRuns = Rcpp::IntegerVector(n, NA_INTEGER);
    FGenerationYears = Rcpp::NumericVector(n, NA_REAL);
    FUnknown = Rcpp::IntegerVector(n, NA_INTEGER);
    FLine = Rcpp::IntegerVector(n, NA_INTEGER);
    FError.assign(rows, std::string());
  }

  // A taxon read without a default for its runs: NA where its row has none.
  // R's text holds no NUL: a name or an assessor's cell with one fails its
  // row, said with its line and column.
  void AddTaxon(const TTaxon& taxon) {
    if (const std::optional<std::string> nul = NulCell(taxon)) {
      AddFailure({taxon.Line, *nul});
      return;
    }
    const R_xlen_t r = FNext++;
    FTaxon[static_cast<std::size_t>(r)] = taxon.Name;
    for (std::size_t i = 0; i < FAbundance.size(); ++i) FAbundance[i][r] = taxon.Abundance[i];
    for (std::size_t i = 0; i < FChanges.size(); ++i) FChanges[i][r] = taxon.Changes[i];
    FRuns[r] = taxon.Runs > 0 ? taxon.Runs : NA_INTEGER;
    FGenerationYears[r] = taxon.GenerationYears.value_or(NA_REAL);
    FUnknown[r] = taxon.Unknown;
    FLine[r] = taxon.Line;
    FIsTaxon[static_cast<std::size_t>(r)] = true;
    for (std::size_t i = 0; i < FAssessor.size() && i < taxon.AssessorFields.size(); ++i)
      FAssessor[i][static_cast<std::size_t>(r)] = taxon.AssessorFields[i].Value;
  }

  void AddFailure(const TRowFailure& failure) {
    const R_xlen_t r = FNext++;
    FLine[r] = failure.Line;
    FError[static_cast<std::size_t>(r)] = failure.What;
  }

  Rcpp::List Columns() const {
    Rcpp::List list;
    list.push_back(Strings(FTaxon), "taxon");
    for (std::size_t i = 0; i < FAbundance.size(); ++i) list.push_back(FAbundance[i], AbundanceColumns[i]);
    for (std::size_t i = 0; i < FChanges.size(); ++i) list.push_back(FChanges[i], ChangeColumns[i]);
    list.push_back(FRuns, "runs");
    list.push_back(FGenerationYears, "generation_years");
    list.push_back(FUnknown, "unknown");
    list.push_back(FLine, "line");
    // The assessor's columns as the file names them, for assess() to carry through.
    for (std::size_t i = 0; i < FAssessor.size(); ++i) {
      Rcpp::CharacterVector column(NewVector(STRSXP, static_cast<R_xlen_t>(FRows)));
      SetStrings(column, 0, FAssessor[i], false);
      for (std::size_t r = 0; r < FRows; ++r)
        if (!FIsTaxon[r]) SET_STRING_ELT(column, static_cast<R_xlen_t>(r), NA_STRING);
      list.push_back(column, FAssessorNames[i]);
    }
    return list;
  }
  SEXP Errors() const { return Strings(FError); }

 private:
  SEXP Strings(const std::vector<std::string>& texts) const {
    Rcpp::CharacterVector column(NewVector(STRSXP, static_cast<R_xlen_t>(FRows)));
    SetStrings(column, 0, texts, true);
    return column;
  }

  std::size_t FRows;
  std::vector<std::string> FAssessorNames;
  std::vector<std::vector<std::string>> FAssessor;
  std::vector<bool> FIsTaxon;
  R_xlen_t FNext = 0;
  std::vector<std::string> FTaxon;
  std::array<Rcpp::IntegerVector, 4> FAbundance;
  std::array<Rcpp::IntegerVector, 6> FChanges;
  Rcpp::IntegerVector FRuns;
  Rcpp::NumericVector FGenerationYears;
  Rcpp::IntegerVector FUnknown;
  Rcpp::IntegerVector FLine;
  std::vector<std::string> FError;
};

}  // namespace

extern "C" SEXP vanterra_read_red_list(SEXP bytesIn, SEXP sourceIn, SEXP encodingIn, SEXP delimiterIn) {
  BEGIN_RCPP
  const Rcpp::RawVector bytes(bytesIn);
  const std::string source = Rcpp::as<std::string>(sourceIn);
  TRedListOptions options;
  if (!Rf_isNull(encodingIn)) {
    const std::string name = Rcpp::as<std::string>(encodingIn);
    options.Encoding = EncodingNamed(name);
    if (!options.Encoding)
      throw std::invalid_argument("`encoding` takes " + std::string(EncodingNamesText) + ", not " + QuotedText(name));
  }
  const std::string delimiter = Rcpp::as<std::string>(delimiterIn);
  const std::optional<char> named = DelimiterNamed(delimiter);
  if (!named)
    throw std::invalid_argument("`delimiter` takes " + std::string(DelimiterNamesText) + ", not " +
                                QuotedText(delimiter));
  options.Delimiter = *named;
  // No default runs: a row without a runs value keeps NA, for assess() to fill.
  options.DefaultRuns = 0;
  // Shown as the program shows them, a NUL in a name as \x00 (R's text holds none).
  std::vector<std::string> warnings;
  const TRedList list =
      ReadRedList(std::string_view(reinterpret_cast<const char*>(RAW(bytes)), static_cast<std::size_t>(bytes.size())),
                  source, options, [&](const std::string& warning) { warnings.push_back(ControlsEscaped(warning)); });
  TInputColumns columns(list.Taxa.size() + list.Failures.size(), list.AssessorColumns);
  std::size_t failure = 0;
  for (const TTaxon& taxon : list.Taxa) {
    for (; failure < list.Failures.size() && list.Failures[failure].Line < taxon.Line; ++failure)
      columns.AddFailure(list.Failures[failure]);
    columns.AddTaxon(taxon);
  }
  for (; failure < list.Failures.size(); ++failure) columns.AddFailure(list.Failures[failure]);
  Rcpp::CharacterVector warningTexts(NewVector(STRSXP, static_cast<R_xlen_t>(warnings.size())));
  SetStrings(warningTexts, 0, warnings, false);
  return Rcpp::List::create(Rcpp::Named("taxa") = columns.Columns(), Rcpp::Named("error") = columns.Errors(),
                            Rcpp::Named("warnings") = warningTexts);
  END_RCPP
}
