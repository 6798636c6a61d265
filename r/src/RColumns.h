#pragma once
// R's columns as the package's C++ reads and writes them, with no R call
// that can jump out of C++ frames unprotected: the columns arrive checked by
// the R side (numbers, or UTF-8 text), and are checked again here before a
// cell is read; every string and vector R makes is made inside
// Rcpp::unwindProtect, so that an error there (memory, an embedded NUL)
// unwinds these frames before R sees it.
//
// REQUIRES: called on R's thread only.

#include <Rcpp.h>

#include <string>
#include <string_view>
#include <vector>

// Throws std::invalid_argument unless every column is numbers (integer or
// double) or text with `rows` values, naming the first that is not.
void CheckColumns(const Rcpp::List& columns, const std::vector<std::string>& names, R_xlen_t rows);

// A cell as a spreadsheet writes it in a CSV file: a number in decimal (the
// shortest that reads back as the same number; a whole one in digits), text
// as its UTF-8 bytes, a missing value empty. REQUIRES: CheckColumns passed.
std::string CellText(SEXP column, R_xlen_t row);

// A new vector of R's, or a string: R's error, if any, raised once the C++
// frames are gone.
SEXP NewVector(SEXPTYPE type, R_xlen_t length);
SEXP Utf8String(std::string_view text);

// Sets texts[i] into column[first + i], each as UTF-8 (an empty one NA where
// emptyIsNa), in one protected call.
void SetStrings(SEXP column, R_xlen_t first, const std::vector<std::string>& texts, bool emptyIsNa);
