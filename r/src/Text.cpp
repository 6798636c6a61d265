// Text for R's messages, as the program shows it on a terminal: each string
// with its control characters escaped (ControlsEscaped).
#include <Rcpp.h>

#include <string>
#include <vector>

#include "RColumns.h"
#include "redlist/ShownText.h"

// `textIn` (character, each UTF-8 or NA) with its control characters escaped; NA stays NA.
extern "C" SEXP vanterra_controls_escaped(SEXP textIn) {
  BEGIN_RCPP
  const Rcpp::CharacterVector text(textIn);
  std::vector<std::string> escaped(static_cast<std::size_t>(text.size()));
  for (R_xlen_t i = 0; i < text.size(); ++i) {
    const SEXP value = STRING_ELT(text, i);
    if (value != NA_STRING)
      escaped[static_cast<std::size_t>(i)] =
          ControlsEscaped(std::string(CHAR(value), static_cast<std::size_t>(LENGTH(value))));
  }
  const SEXP result = PROTECT(NewVector(STRSXP, text.size()));
  SetStrings(result, 0, escaped, false);
  for (R_xlen_t i = 0; i < text.size(); ++i)
    if (STRING_ELT(text, i) == NA_STRING) SET_STRING_ELT(result, i, NA_STRING);
  UNPROTECT(1);
  return result;
  END_RCPP
}
