// R's columns for the package's C++ (see RColumns.h).
#include "RColumns.h"

#include <cmath>
#include <stdexcept>

#include "redlist/Decimal.h"

void CheckColumns(const Rcpp::List& columns, const std::vector<std::string>& names, R_xlen_t rows) {
  for (R_xlen_t c = 0; c < columns.size(); ++c) {
    const SEXP column = columns[c];
    const std::string name = static_cast<std::size_t>(c) < names.size() ? names[static_cast<std::size_t>(c)] : "";
    const int type = TYPEOF(column);
    if (type != INTSXP && type != REALSXP && type != STRSXP)
      throw std::invalid_argument("column \"" + name + "\" is neither numbers nor text");
    if (Rf_xlength(column) != rows)
      throw std::invalid_argument("column \"" + name + "\" has " + std::to_string(Rf_xlength(column)) + " values for " +
                                  std::to_string(rows) + " rows");
  }
}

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
      // The R side made every string UTF-8: its bytes are read as they are.
      return text == NA_STRING ? std::string() : std::string(CHAR(text), static_cast<std::size_t>(LENGTH(text)));
    }
    default:
      throw std::invalid_argument("a column is neither numbers nor text");
  }
}

SEXP NewVector(SEXPTYPE type, R_xlen_t length) {
  return Rcpp::unwindProtect([&] { return Rf_allocVector(type, length); });
}

namespace {

// R's strings hold fewer than 2^31 bytes.
void CheckLength(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(R_LEN_T_MAX))
    throw std::length_error("a text of " + std::to_string(text.size()) + " bytes is longer than R's strings hold");
}

}  // namespace

SEXP Utf8String(std::string_view text) {
  CheckLength(text);
  return Rcpp::unwindProtect([&] { return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8); });
}

void SetStrings(SEXP column, R_xlen_t first, const std::vector<std::string>& texts, bool emptyIsNa) {
  for (const std::string& text : texts) CheckLength(text);
  Rcpp::unwindProtect([&] {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      const SEXP value =
          emptyIsNa && text.empty() ? NA_STRING : Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
      SET_STRING_ELT(column, first + static_cast<R_xlen_t>(i), value);
    }
    return R_NilValue;
  });
}
