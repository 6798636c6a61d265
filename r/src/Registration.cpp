// The package's native routines, registered with R by name.
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

extern "C" {
SEXP vanterra_simulate(SEXP abundance, SEXP changes, SEXP runs, SEXP show, SEXP keep, SEXP seed);
SEXP vanterra_exact_curves(SEXP names, SEXP cells, SEXP lines);
SEXP vanterra_assess(SEXP names, SEXP cells, SEXP lines, SEXP earlier, SEXP runs, SEXP draws, SEXP fromMonteCarlo,
                     SEXP attitude, SEXP protectionSuccess, SEXP threads, SEXP show, SEXP seed, SEXP asText);
SEXP vanterra_columns();
SEXP vanterra_defaults();
SEXP vanterra_count_columns();
SEXP vanterra_sensitivity(SEXP names, SEXP cells, SEXP lines, SEXP draws, SEXP attitude);
SEXP vanterra_read_red_list(SEXP bytes, SEXP source, SEXP encoding, SEXP delimiter);
SEXP vanterra_category_order();
SEXP vanterra_attitudes();
SEXP vanterra_criterion_marks(SEXP generationYears);
SEXP vanterra_controls_escaped(SEXP text);

static const R_CallMethodDef Routines[] = {
    {"vanterra_simulate", reinterpret_cast<DL_FUNC>(&vanterra_simulate), 6},
    {"vanterra_exact_curves", reinterpret_cast<DL_FUNC>(&vanterra_exact_curves), 3},
    {"vanterra_assess", reinterpret_cast<DL_FUNC>(&vanterra_assess), 13},
    {"vanterra_columns", reinterpret_cast<DL_FUNC>(&vanterra_columns), 0},
    {"vanterra_defaults", reinterpret_cast<DL_FUNC>(&vanterra_defaults), 0},
    {"vanterra_count_columns", reinterpret_cast<DL_FUNC>(&vanterra_count_columns), 0},
    {"vanterra_sensitivity", reinterpret_cast<DL_FUNC>(&vanterra_sensitivity), 5},
    {"vanterra_read_red_list", reinterpret_cast<DL_FUNC>(&vanterra_read_red_list), 4},
    {"vanterra_category_order", reinterpret_cast<DL_FUNC>(&vanterra_category_order), 0},
    {"vanterra_attitudes", reinterpret_cast<DL_FUNC>(&vanterra_attitudes), 0},
    {"vanterra_criterion_marks", reinterpret_cast<DL_FUNC>(&vanterra_criterion_marks), 1},
    {"vanterra_controls_escaped", reinterpret_cast<DL_FUNC>(&vanterra_controls_escaped), 1},
    {nullptr, nullptr, 0},
};

void R_init_vanterra(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, Routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
}
