// sensitivity() for R: each row's sensitivity as vanterra-batch --sensitivity
// writes it, one row an input count, in the columns of the program's header,
// the probabilities as computed (percent) and the yes/no columns logical.
#include "assess/Sensitivity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Progress.h"
#include "RColumns.h"
#include "redlist/TaxonRow.h"
#include "report/ListSummary.h"

namespace {

using TVariant = std::optional<TSensitivityVariant>;

// A column of the table: its cell for a taxon's row, as a number (NaN for
// none), a truth or text.
struct TSensitivityColumn {
  enum class TKind { Number, Truth, Text } Kind;
  std::function<double(const TTaxon&, const TSensitivity&, const TSensitivityRow&)> Number;
  std::function<std::string(const TTaxon&, const TSensitivity&, const TSensitivityRow&)> Text;
};

double PercentOf(const TVariant& variant) { return variant ? variant->Probability100 * 100 : NA_REAL; }

// The columns in the order of SensitivityHeader().
std::vector<TSensitivityColumn> Columns() {
  using K = TSensitivityColumn::TKind;
  const auto text = [](auto f) { return TSensitivityColumn{K::Text, {}, f}; };
  const auto number = [](auto f) { return TSensitivityColumn{K::Number, f, {}}; };
  const auto truth = [](auto f) { return TSensitivityColumn{K::Truth, f, {}}; };
  const auto of = [](const TVariant& v, std::string TSensitivityVariant::*field) { return v ? (*v).*field : ""; };
  using T = const TTaxon&;
  using S = const TSensitivity&;
  using R = const TSensitivityRow&;
  return {
      text([](T t, S, R) { return t.Name; }),
      number([](T t, S, R) { return static_cast<double>(t.Line); }),
      text([](T, S, R r) { return r.Input; }),
      number([](T, S, R r) { return static_cast<double>(r.Count); }),
      number([](T, S s, R) { return s.Base.Probability100 * 100; }),
      text([](T, S s, R) { return s.Base.Category; }),
      number([](T, S, R r) { return PercentOf(r.Lower); }),
      text([of](T, S, R r) { return of(r.Lower, &TSensitivityVariant::Category); }),
      number([](T, S, R r) { return PercentOf(r.Higher); }),
      text([of](T, S, R r) { return of(r.Higher, &TSensitivityVariant::Category); }),
      truth([](T, S, R r) { return r.ChangesCategory ? 1.0 : 0.0; }),
      truth([](T, S s, R) { return s.ChangesWithOneMesh ? 1.0 : 0.0; }),
      text([](T, S s, R) { return s.Base.DecidedBy; }),
      text([of](T, S, R r) { return of(r.Lower, &TSensitivityVariant::DecidedBy); }),
      text([of](T, S, R r) { return of(r.Higher, &TSensitivityVariant::DecidedBy); }),
      text([](T, S s, R) { return s.Base.Listed; }),
      text([of](T, S, R r) { return of(r.Lower, &TSensitivityVariant::Listed); }),
      text([of](T, S, R r) { return of(r.Higher, &TSensitivityVariant::Listed); }),
      text([](T, S s, R) { return s.Base.ListedDecidedBy; }),
      text([of](T, S, R r) { return of(r.Lower, &TSensitivityVariant::ListedDecidedBy); }),
      text([of](T, S, R r) { return of(r.Higher, &TSensitivityVariant::ListedDecidedBy); }),
  };
}

std::vector<std::string> HeaderNames() {
  std::vector<std::string> names;
  std::stringstream header(SensitivityHeader());
  for (std::string name; std::getline(header, name, ',');) names.push_back(name);
  return names;
}

}  // namespace

// The sensitivity of each taxon read, its bounds from `draws` draws and its
// listings under `attitude`, as the table's; the rows that cannot be read are left
// out, with their line and why.
extern "C" SEXP vanterra_sensitivity(SEXP namesIn, SEXP cellsIn, SEXP linesIn, SEXP drawsIn, SEXP attitudeIn) {
  BEGIN_RCPP
  const std::int32_t draws = Rcpp::as<std::int32_t>(drawsIn);
  const std::optional<TAttitude> attitude = AttitudeNamed(Rcpp::as<std::string>(attitudeIn));
  if (!attitude) throw std::invalid_argument("no such attitude");
  const std::vector<std::string> header = Rcpp::as<std::vector<std::string>>(namesIn);
  const Rcpp::List cells(cellsIn);
  const Rcpp::IntegerVector lines(linesIn);
  CheckColumns(cells, header, lines.size());
  const TColumns columns = TColumns::FromHeader(header);
  const std::vector<TSensitivityColumn> layout = Columns();
  const std::vector<std::string> names = HeaderNames();
  if (names.size() != layout.size()) throw std::logic_error("the sensitivity's columns are not those of its header");

  std::vector<std::pair<TTaxon, TSensitivity>> assessed;
  std::vector<std::string> failures;
  std::vector<int> failedLines;
  TRProgress progress(R_NilValue);
  for (R_xlen_t r = 0; r < lines.size(); ++r) {
    TCsvRecord record;
    record.Line = lines[r];
    record.LastLine = record.Line;
    for (R_xlen_t c = 0; c < cells.size(); ++c) record.Fields.push_back(CellText(cells[c], r));
    std::optional<TTaxon> taxon;
    const std::string error = RowFailureOf([&] {
      taxon = ReadTaxon(record, columns, 1);
      assessed.emplace_back(*taxon, AssessSensitivity(*taxon, draws, *attitude));
    });
    if (!error.empty()) {
      failures.push_back(error);
      failedLines.push_back(lines[r]);
    }
    progress.Check(static_cast<double>(r + 1) / static_cast<double>(lines.size()));
  }
  R_xlen_t n = 0;
  for (const auto& [taxon, sensitivity] : assessed) n += static_cast<R_xlen_t>(sensitivity.Rows.size());
  Rcpp::List values(static_cast<R_xlen_t>(layout.size()));
  for (std::size_t c = 0; c < layout.size(); ++c) {
    const TSensitivityColumn& column = layout[c];
    const SEXPTYPE type = column.Kind == TSensitivityColumn::TKind::Text    ? STRSXP
                          : column.Kind == TSensitivityColumn::TKind::Truth ? LGLSXP
                                                                            : REALSXP;
    const SEXP value = NewVector(type, n);
    values[static_cast<R_xlen_t>(c)] = value;
    std::vector<std::string> texts;
    R_xlen_t at = 0;
    for (const auto& [taxon, sensitivity] : assessed) {
      for (const TSensitivityRow& row : sensitivity.Rows) {
        if (type == STRSXP)
          texts.push_back(column.Text(taxon, sensitivity, row));
        else if (type == LGLSXP)
          LOGICAL(value)[at] = column.Number(taxon, sensitivity, row) != 0;
        else
          REAL(value)[at] = column.Number(taxon, sensitivity, row);
        ++at;
      }
    }
    if (type == STRSXP) SetStrings(value, 0, texts, true);
  }
  values.names() = Rcpp::CharacterVector(names.begin(), names.end());
  const SEXP why = PROTECT(NewVector(STRSXP, static_cast<R_xlen_t>(failures.size())));
  SetStrings(why, 0, failures, false);
  const Rcpp::List list =
      Rcpp::List::create(Rcpp::Named("columns") = values, Rcpp::Named("error") = why,
                         Rcpp::Named("line") = Rcpp::IntegerVector(failedLines.begin(), failedLines.end()));
  UNPROTECT(1);
  return list;
  END_RCPP
}
