#include "assess/Taxon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assess/Category.h"
#include "chart/uGraph.h"
#include "model/uSimulation.h"
#include "platform/Convert.h"
#include "platform/Raster.h"

namespace {

std::string Percent(double fraction, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, fraction * 100);
  return buffer;
}

}  // namespace

TAssessment AssessTaxon(const TTaxon& taxon, bool categoryFromMonteCarlo, TRaster* chart, std::int32_t draws,
                        const std::function<void()>& afterEachRun, TAttitude attitude, double protectionSuccess,
                        const TAssessExtras& extras) {
  const std::array<std::int64_t, 6> weighed = WeighedChanges(taxon.Changes);
  TSurveyModel model;
  model.Transition.Random().Seed = extras.Seed;
  try {
    model.Set(taxon.Changes, taxon.Abundance);
  } catch (const std::length_error&) {
    // The totals were checked when the row was read: what is left is memory.
    throw TRowError("a1-a4", "not enough memory for " + std::to_string(taxon.MeshCount()) + " meshes");
  }

  TAssessment a;
  a.InitialPlants = model.Population.TotalPlants();
  // The window's raster after a fresh start: the empty chart drawn for the
  // default maximum, then every run against the initial total.
  TGraph graph;
  if (chart != nullptr) {
    DrawFreshChart(graph, *chart);
    graph.SetYMax(a.InitialPlants);
  }
  SimulateRuns(model.Population, model.Transition, taxon.Abundance, taxon.Runs, a.Tally,
               [&](const TTrajectory& trajectory) {
                 if (chart != nullptr) graph.DrawSeries(chart->Canvas(), trajectory);
                 if (afterEachRun) afterEachRun();
               });

  // The survey's exact walks, then its quantities, then each criterion, then the listing.
  const TMeshes meshes{taxon.Abundance, taxon.Unknown};
  const TBestWalk best = WalkBestEstimate(ClassShares(weighed), meshes);
  const TClassCurves& empty = best.Walk.Empty;
  a.Exact = BestExtinction(empty, meshes);
  TExtinctionCurve sampled{};
  for (std::size_t s = 0; s <= Periods; ++s)
    sampled[s] = static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount;
  const TExtinctionCurve& decisive = categoryFromMonteCarlo ? sampled : a.Exact;
  a.Decision = DecideCriterionE(decisive, taxon.GenerationYears);
  a.Category = a.Decision.Category;
  a.MedianExtinctionYears = best.MedianExtinctionYears;

  a.Figures = SurveyFigures(meshes, taxon.Changes, best.Walk);
  const TSurveyFigures& f = a.Figures;

  a.Draws = std::max(draws, 0);
  const std::vector<double> horizons = ReductionHorizons(taxon.GenerationYears);
  const TDrawOptions drawOptions{DrawSeed + extras.Seed, extras.AfterEachDrawWalk};
  a.Protection = StartProtection(best.Walk, meshes, taxon.Protected, protectionSuccess);
  if (a.Protection.Changes()) {
    TPairedReading paired = ProtectedDraws(a.Protection, meshes, horizons);
    a.Bounds = UncertainExtinction(best.Walk, meshes, weighed, a.Draws, horizons, &paired, drawOptions);
    a.Protection.Bounds = paired.Bounds;
  } else {
    a.Bounds = UncertainExtinction(best.Walk, meshes, weighed, a.Draws, horizons, nullptr, drawOptions);
    a.Protection.Bounds = a.Bounds;
  }
  a.CategoryLow = CriterionECategory(a.Bounds.Low, taxon.GenerationYears);
  a.CategoryHigh = CriterionECategory(a.Bounds.High, taxon.GenerationYears);
  a.Range = IucnCategoryRange(a.Category, a.CategoryLow, a.CategoryHigh);

  a.AtBest = DecideCriteria(BestEstimateInputs(f, taxon.GenerationYears, decisive));
  a.AtLow = DecideCriteria(EndInputs(f, taxon.GenerationYears, a.Bounds, false));
  a.AtHigh = DecideCriteria(EndInputs(f, taxon.GenerationYears, a.Bounds, true));
  a.Listing =
      AssessorListing(ListTaxon(a.AtBest, a.AtLow, a.AtHigh, attitude), taxon.OverrideCategory, taxon.OverrideReason);
  // The search starts from the exact best estimate, whatever decided the category.
  const int fromRank = BestEstimateRank(
      categoryFromMonteCarlo ? DecideCriteria(BestEstimateInputs(f, taxon.GenerationYears, a.Exact)) : a.AtBest);
  FinishProtection(a.Protection, meshes, f, taxon.GenerationYears, attitude, fromRank);

  // The runs simulate the known meshes only: they are checked against those.
  a.Warnings = AssessmentWarnings(taxon, a.Tally, TaxonExtinction(empty, taxon.Abundance)[Periods], a.Listing);
  return a;
}

std::vector<TWarning> AssessmentWarnings(const TTaxon& taxon, const TRunTally& tally, double simulatedExact,
                                         const TListing& listing) {
  std::vector<TWarning> warnings;
  const auto wilson = WilsonInterval(tally.ExtinctCounts[Periods], tally.RunCount);
  if (simulatedExact < wilson[0] || simulatedExact > wilson[1]) {
    const std::string exact = Percent(simulatedExact, "%.4g");
    const std::string interval = Percent(wilson[0], "%.4g") + "–" + Percent(wilson[1], "%.4g") + " %";
    warnings.push_back({"the exact probability " + exact +
                            " % lies outside the 95 % Wilson interval of the Monte Carlo 100-year rate, " + interval +
                            ": sampling noise, which more runs narrow",
                        "厳密な確率 " + exact + " % がモンテカルロの100年絶滅率の95 % ウィルソン区間 " + interval +
                            " の外にある：標本の揺らぎで、計算回数を増やせば狭まる"});
  }
  std::int64_t changed = 0;
  for (std::int32_t count : taxon.Changes) changed += count;
  if (changed < FewChangedMeshes)
    warnings.push_back({"only " + std::to_string(changed) + (changed == 1 ? " mesh" : " meshes") +
                            " with an observed change back" + (changed == 1 ? "s" : "") + " the estimate",
                        "変化が観察されたメッシュは" + std::to_string(changed) + "だけで、推定の裏付けは少ない"});
  const std::int64_t withPlants = MeshesWithPlants(TMeshes{taxon.Abundance, taxon.Unknown});
  if (withPlants <= FewMeshesForD2)
    warnings.push_back({"only " + std::to_string(withPlants) + (withPlants == 1 ? " mesh holds" : " meshes hold") +
                            " plants: VU D2 may apply where a plausible threat exists (the assessor's judgement)",
                        "株のあるメッシュは" + std::to_string(withPlants) +
                            "だけである：もっともらしい脅威があればVU D2に当たりうる"
                            "（評価者の判断）"});
  warnings.insert(warnings.end(), listing.Warnings.begin(), listing.Warnings.end());
  return warnings;
}

std::array<double, 2> WilsonInterval(std::int32_t k, std::int32_t n) {
  constexpr double z = 1.959963984540054;
  const double p = static_cast<double>(k) / n;
  const double z2n = z * z / n;
  const double centre = (p + z2n / 2) / (1 + z2n);
  const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4.0 * n)) / (1 + z2n);
  // The ends are exact where the runs are all one way: the formula's rounding
  // would leave 0 of n a low end just above 0, which an exact 0 lies below.
  return {k == 0 ? 0.0 : std::max(0.0, centre - half), k == n ? 1.0 : std::min(1.0, centre + half)};
}
