#include "assess/SurveyQuantities.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "assess/Criteria.h"
#include "model/uPopulation.h"

TEstimate PopulationNow(const TMeshes& meshes) {
  TEstimate n0;
  double knownPlants = 0;
  double knownMeshes = 0;
  for (std::size_t c = 0; c < meshes.Known.size(); ++c) {
    knownPlants += static_cast<double>(meshes.Known[c]) * ClassPlants[c];
    knownMeshes += meshes.Known[c];
    n0.Low += meshes.Known[c] * ClassLeastPlants[c];
    if (meshes.Known[c] > 0) n0.High += meshes.Known[c] * ClassMostPlants[c];
  }
  assert(knownMeshes > 0);
  n0.Best = knownPlants + meshes.Unknown * (knownPlants / knownMeshes);
  n0.Low += meshes.Unknown;
  if (meshes.Unknown > 0) n0.High = NoUpperBound;
  return n0;
}

TExtinctionCurve TaxonExpectedPlants(const TClassCurves& classPlants, const TMeshes& meshes,
                                     const std::array<double, 4>& unknownMix) {
  TExtinctionCurve expected{};
  for (std::size_t s = 0; s <= Periods; ++s) {
    double unknownPlants = 0;
    for (std::size_t c = 0; c < meshes.Known.size(); ++c) {
      expected[s] += meshes.Known[c] * classPlants[c][s];
      unknownPlants += unknownMix[c] * classPlants[c][s];
    }
    expected[s] += meshes.Unknown * unknownPlants;
  }
  return expected;
}

namespace {

// The period index at or below `years`, and how far on towards the next.
std::pair<std::size_t, double> PeriodAndFraction(double years) {
  assert(years >= 0 && years <= LongestHorizonYears);
  const double periods = years / YearsPerPeriod;
  const auto period = std::min(static_cast<std::size_t>(periods), static_cast<std::size_t>(Periods));
  return {period, periods - static_cast<double>(period)};
}

}  // namespace

int PeriodsToRead(double years) {
  const auto [period, fraction] = PeriodAndFraction(years);
  return static_cast<int>(period) + (fraction > 0 ? 1 : 0);
}

int PeriodsToRead(std::span<const double> years) {
  int periods = 0;
  for (double y : years) periods = std::max(periods, PeriodsToRead(y));
  return periods;
}

double ProjectedReduction(const TExtinctionCurve& expected, double years) {
  const auto [k, f] = PeriodAndFraction(years);
  const double at = f > 0 ? std::pow(expected[k], 1 - f) * std::pow(expected[k + 1], f) : expected[k];
  return 1 - at / expected[0];
}

double ProbabilityAt(const TExtinctionCurve& probability, double years) {
  const auto [k, f] = PeriodAndFraction(years);
  return f > 0 ? probability[k] + f * (probability[k + 1] - probability[k]) : probability[k];
}

std::int64_t DeclinedMeshes(std::span<const std::int32_t, 6> changes) {
  std::int64_t declined = 0;
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) declined += changes[i];
  return declined;
}

TLargestSubpopulation LargestSubpopulation(const TMeshes& meshes, const TEstimate& population) {
  std::size_t top = 0;
  for (std::size_t c = 0; c < meshes.Known.size(); ++c)
    if (meshes.Known[c] > 0) top = c;
  TLargestSubpopulation largest;
  largest.Plants.Best = ClassPlants[top];
  largest.Plants.Low = ClassLeastPlants[top];
  largest.Plants.High = ClassMostPlants[top];
  if (meshes.Unknown > 0) largest.Plants.High = NoUpperBound;
  // The others: every mesh but one of the highest class.
  const double othersFewest = population.Low - ClassLeastPlants[top];
  const double othersMost = population.High - ClassMostPlants[top];
  largest.Share.Best = largest.Plants.Best / population.Best;
  largest.Share.Low = std::isinf(othersMost) ? 0 : largest.Plants.Low / (largest.Plants.Low + othersMost);
  largest.Share.High = std::isinf(largest.Plants.High) ? 1 : largest.Plants.High / (largest.Plants.High + othersFewest);
  return largest;
}

std::int64_t MeshesWithPlants(const TMeshes& meshes) {
  std::int64_t count = meshes.Unknown;
  for (std::int32_t known : meshes.Known) count += known;
  return count;
}

TSurveyFigures SurveyFigures(const TMeshes& meshes, std::span<const std::int32_t, 6> changes, const TClassWalk& walk) {
  TSurveyFigures f;
  f.Population = PopulationNow(meshes);
  f.ExpectedPlants = TaxonExpectedPlants(walk.Plants, meshes, BestUnknownMix(meshes));
  f.DeclinedMeshes = DeclinedMeshes(changes);
  f.Largest = LargestSubpopulation(meshes, f.Population);
  return f;
}

TCriteriaInputs BestEstimateInputs(const TSurveyFigures& figures, std::optional<double> generationYears,
                                   const TExtinctionCurve& extinction) {
  TCriteriaInputs in;
  in.GenerationYears = generationYears;
  in.Reduction = [&figures](double years) { return ProjectedReduction(figures.ExpectedPlants, years); };
  in.Extinction = [&extinction](double years) { return ProbabilityAt(extinction, years); };
  in.Population = figures.Population.Best;
  in.DeclinedMeshes = figures.DeclinedMeshes;
  in.LargestSubpopulation = figures.Largest.Plants.Best;
  in.LargestShare = figures.Largest.Share.Best;
  return in;
}

TCriteriaInputs EndInputs(const TSurveyFigures& figures, std::optional<double> generationYears,
                          const TExtinctionBounds& bounds, bool high) {
  TCriteriaInputs in = BestEstimateInputs(figures, generationYears, high ? bounds.High : bounds.Low);
  in.Reduction = [&bounds, high](double years) {
    const TReductionBounds& r = bounds.ReductionAt(years);
    return high ? r.High : r.Low;
  };
  in.Population = high ? figures.Population.Low : figures.Population.High;
  in.LargestSubpopulation = high ? figures.Largest.Plants.Low : figures.Largest.Plants.High;
  in.LargestShare = high ? figures.Largest.Share.High : figures.Largest.Share.Low;
  return in;
}

TBestWalk WalkBestEstimate(const std::array<double, 6>& shares, const TMeshes& meshes) {
  TBestWalk best;
  const std::array<double, 4> mix = BestUnknownMix(meshes);
  // The taxon's probability period by period as TaxonExtinction forms it.
  TOrderedClassEmpty ordered;
  ordered.Next({});
  double highest = 0;
  best.Walk =
      ClassWalkBeyond(shares, LongestExtinctionYears / YearsPerPeriod, [&](int period, const TClassValues& empty) {
        const double before = highest;
        highest =
            std::clamp(std::max(TaxonEmpty(ordered.Next(empty), meshes.Known, meshes.Unknown, mix), highest), 0.0, 1.0);
        if (highest >= 0.5 && !best.MedianExtinctionYears) {
          // The first whole year of the period whose interpolated P is 50 % or more.
          int year = 1;
          while (year < YearsPerPeriod && before + year * (highest - before) / YearsPerPeriod < 0.5) ++year;
          best.MedianExtinctionYears = (period - 1) * YearsPerPeriod + year;
        }
        return !best.MedianExtinctionYears || period < Periods;  // the first ten periods walked whole
      });
  return best;
}

std::string MedianExtinctionText(std::optional<int> years) {
  return years ? std::to_string(*years) : ">" + std::to_string(LongestExtinctionYears);
}
