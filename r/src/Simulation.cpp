// The window's runs for R: simulate_runs(). The counts arrive checked by the
// R side as whole numbers. Only the tally grows with nothing: the
// trajectories (44 bytes a run) are kept only where asked for.
#include <array>
#include <cstdint>
#include <string>

#include "Progress.h"
#include "RColumns.h"
#include "assess/ExactExtinction.h"
#include "model/Periods.h"
#include "model/uSimulation.h"
#include "redlist/TaxonRow.h"

namespace {

template <std::size_t N>
std::array<std::int32_t, N> Counts(SEXP values) {
  const Rcpp::IntegerVector counts(values);
  if (counts.size() != static_cast<R_xlen_t>(N)) Rcpp::stop("expected %d counts", static_cast<int>(N));
  std::array<std::int32_t, N> result{};
  for (std::size_t i = 0; i < N; ++i) result[i] = counts[static_cast<R_xlen_t>(i)];
  return result;
}

// The years of the period indices 0 .. Periods, as names.
Rcpp::CharacterVector YearNames() {
  Rcpp::CharacterVector names(Periods + 1);
  for (int s = 0; s <= Periods; ++s) names[s] = std::to_string(YearsPerPeriod * s);
  return names;
}

}  // namespace

// A fresh start of the window (or one from `seed`), then one Calculate of
// `runs` runs: the rates as its labels show them (as numbers), the extinct
// runs per period index, the run count, the initial total, every run's
// trajectory where asked for (else NULL) and the change counts as read.
extern "C" SEXP vanterra_simulate(SEXP abundanceIn, SEXP changesIn, SEXP runsIn, SEXP show, SEXP keepIn, SEXP seedIn) {
  BEGIN_RCPP
  TTaxon survey;
  survey.Abundance = Counts<4>(abundanceIn);
  // The change counts read as the window reads them: a negative one as 0.
  std::array<std::int32_t, 6> changes = Counts<6>(changesIn);
  for (std::int32_t& count : changes) count = CountedMeshes(count);
  CheckTotals(survey);
  const int runs = Rcpp::as<int>(runsIn);
  const bool keep = Rcpp::as<bool>(keepIn);
  TSurveyModel model;
  model.Transition.Random().Seed = static_cast<std::uint32_t>(Rcpp::as<double>(seedIn));
  model.Set(changes, survey.Abundance);
  if (!model.Transition.IsReady())
    Rcpp::stop("the change counts weigh nothing: their sum with the added died-out mesh is 0");
  if (!model.Population.IsReady()) Rcpp::stop("the survey holds no plants");
  const std::int32_t initialPlants = model.Population.TotalPlants();

  Rcpp::RObject kept;
  int* trajectories = nullptr;
  if (keep) {
    kept = NewVector(INTSXP, static_cast<R_xlen_t>(runs) * (Periods + 1));
    trajectories = INTEGER(kept);
  }
  TRunTally tally;
  TRProgress progress(show);
  SimulateRuns(model.Population, model.Transition, survey.Abundance, runs, tally, [&](const TTrajectory& trajectory) {
    if (trajectories != nullptr) {
      // Column-major: a run a row, a period a column.
      const R_xlen_t run = tally.RunCount - 1;
      for (int s = 0; s <= Periods; ++s)
        trajectories[run + static_cast<R_xlen_t>(s) * runs] = trajectory[static_cast<std::size_t>(s)];
    }
    progress.Check(static_cast<double>(tally.RunCount) / runs);
  });

  Rcpp::NumericVector rates(Periods + 1);
  Rcpp::IntegerVector extinct(Periods + 1);
  for (int s = 0; s <= Periods; ++s) {
    rates[s] = ExtinctTenthsOfPercent(tally.ExtinctCounts[static_cast<std::size_t>(s)], tally.RunCount) / 10.0;
    extinct[s] = tally.ExtinctCounts[static_cast<std::size_t>(s)];
  }
  rates.names() = YearNames();
  extinct.names() = YearNames();
  if (keep) {
    kept.attr("dim") = Rcpp::IntegerVector::create(runs, Periods + 1);
    kept.attr("dimnames") = Rcpp::List::create(R_NilValue, YearNames());
  }
  return Rcpp::List::create(Rcpp::Named("rates") = rates, Rcpp::Named("extinct_runs") = extinct,
                            Rcpp::Named("runs") = tally.RunCount, Rcpp::Named("initial_plants") = initialPlants,
                            Rcpp::Named("trajectories") = kept,
                            Rcpp::Named("changes") = Rcpp::IntegerVector(changes.begin(), changes.end()));
  END_RCPP
}
