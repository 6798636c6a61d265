// The package's native routines, registered with R by name.
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

extern "C" {
SEXP vanterra_simulate(SEXP abundance, SEXP changes, SEXP runs, SEXP show);
SEXP vanterra_exact_curve(SEXP abundance, SEXP changes);
SEXP vanterra_assess(SEXP names, SEXP cells, SEXP lines, SEXP earlier, SEXP runs, SEXP draws, SEXP fromMonteCarlo,
                     SEXP attitude, SEXP threads, SEXP show);
SEXP vanterra_read_red_list(SEXP bytes, SEXP source, SEXP encoding, SEXP delimiter);
SEXP vanterra_category_order();
SEXP vanterra_attitudes();
SEXP vanterra_criterion_marks(SEXP generationYears);

static const R_CallMethodDef Routines[] = {
    {"vanterra_simulate", reinterpret_cast<DL_FUNC>(&vanterra_simulate), 4},
    {"vanterra_exact_curve", reinterpret_cast<DL_FUNC>(&vanterra_exact_curve), 2},
    {"vanterra_assess", reinterpret_cast<DL_FUNC>(&vanterra_assess), 10},
    {"vanterra_read_red_list", reinterpret_cast<DL_FUNC>(&vanterra_read_red_list), 4},
    {"vanterra_category_order", reinterpret_cast<DL_FUNC>(&vanterra_category_order), 0},
    {"vanterra_attitudes", reinterpret_cast<DL_FUNC>(&vanterra_attitudes), 0},
    {"vanterra_criterion_marks", reinterpret_cast<DL_FUNC>(&vanterra_criterion_marks), 1},
    {nullptr, nullptr, 0},
};

void R_init_vanterra(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, Routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
}
