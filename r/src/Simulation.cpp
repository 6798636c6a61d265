// The window's runs and a survey's exact curve, for R: simulate() and
// exact_curve(). The counts arrive checked by the R side as whole numbers.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Progress.h"
#include "assess/ExactExtinction.h"
#include "model/Periods.h"
#include "model/uSimulation.h"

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

// A fresh start of the window, then one Calculate of `runs` runs: the rates
// as its labels show them (as numbers), the extinct runs per period index,
// the run count, the initial total, every run's trajectory and the change
// counts as read.
extern "C" SEXP vanterra_simulate(SEXP abundanceIn, SEXP changesIn, SEXP runsIn, SEXP show) {
  BEGIN_RCPP
  const std::array<std::int32_t, 4> abundance = Counts<4>(abundanceIn);
  // The change counts read as the window reads them: a negative one as 0.
  std::array<std::int32_t, 6> changes = Counts<6>(changesIn);
  for (std::int32_t& count : changes) count = CountedMeshes(count);
  const int runs = Rcpp::as<int>(runsIn);
  TSurveyModel model;
  model.Set(changes, abundance);
  if (!model.Transition.IsReady())
    Rcpp::stop("the change counts weigh nothing: their sum with the added died-out mesh is 0");
  if (!model.Population.IsReady()) Rcpp::stop("the survey holds no plants");
  const std::int32_t initialPlants = model.Population.TotalPlants();

  Rcpp::IntegerMatrix trajectories(runs, Periods + 1);
  TRunTally tally;
  TRProgress progress(show);
  SimulateRuns(model.Population, model.Transition, abundance, runs, tally, [&](const TTrajectory& trajectory) {
    const int run = tally.RunCount - 1;
    for (int s = 0; s <= Periods; ++s) trajectories(run, s) = trajectory[static_cast<std::size_t>(s)];
    progress.Check(static_cast<double>(tally.RunCount) / runs);
  });

  Rcpp::NumericVector rates(Periods + 1);
  Rcpp::IntegerVector extinct(Periods + 1);
  for (int s = 0; s <= Periods; ++s) {
    rates[s] = std::strtod(tally.RateText(s).c_str(), nullptr);
    extinct[s] = tally.ExtinctCounts[static_cast<std::size_t>(s)];
  }
  rates.names() = YearNames();
  extinct.names() = YearNames();
  Rcpp::colnames(trajectories) = YearNames();
  return Rcpp::List::create(Rcpp::Named("rates") = rates, Rcpp::Named("extinct_runs") = extinct,
                            Rcpp::Named("runs") = tally.RunCount, Rcpp::Named("initial_plants") = initialPlants,
                            Rcpp::Named("trajectories") = trajectories,
                            Rcpp::Named("changes") = Rcpp::IntegerVector(changes.begin(), changes.end()));
  END_RCPP
}

// The exact probability, in percent, that no plant is left at each tenth year.
extern "C" SEXP vanterra_exact_curve(SEXP abundanceIn, SEXP changesIn) {
  BEGIN_RCPP
  const std::array<std::int32_t, 4> abundance = Counts<4>(abundanceIn);
  const std::array<std::int64_t, 6> weighed = WeighedChanges(Counts<6>(changesIn));
  const TExtinctionCurve curve = ExactExtinction(abundance, weighed);
  Rcpp::NumericVector percent(Periods + 1);
  for (int s = 0; s <= Periods; ++s) percent[s] = curve[static_cast<std::size_t>(s)] * 100;
  percent.names() = YearNames();
  return percent;
  END_RCPP
}
