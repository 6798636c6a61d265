// The package's native routines, registered with R by name.
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

extern "C" {
SEXP vanterra_simulate(SEXP abundance, SEXP changes, SEXP runs, SEXP show);
SEXP vanterra_exact_curve(SEXP abundance, SEXP changes);

static const R_CallMethodDef Routines[] = {
    {"vanterra_simulate", reinterpret_cast<DL_FUNC>(&vanterra_simulate), 4},
    {"vanterra_exact_curve", reinterpret_cast<DL_FUNC>(&vanterra_exact_curve), 2},
    {nullptr, nullptr, 0},
};

void R_init_vanterra(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, Routines, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}
}
