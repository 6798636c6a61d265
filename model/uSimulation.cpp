#include "model/uSimulation.h"

#include <cassert>

#include "extended/Extended.h"
#include "model/Classes.h"

void TSurveyModel::Set(std::span<const std::int32_t, 6> changes, std::span<const std::int32_t, 4> abundance) {
  Transition.ClearReady();
  Transition.SetCounts(WeighedChanges(changes));
  Population.ClearReady();
  Population.Setup(ClassPlants, abundance);
}

std::array<std::int64_t, 6> WeighedChanges(std::span<const std::int32_t, 6> entered) {
  std::array<std::int64_t, 6> weighed{};
  for (std::size_t i = 0; i < weighed.size(); ++i) weighed[i] = entered[i];
  weighed[0] += 1;
  return weighed;
}

std::int32_t ExtinctTenthsOfPercent(std::int32_t extinctRuns, std::int32_t runs) {
  // The quotient rounded to 64 bits and then to double, as the window stores
  // it; the product and the sum rounded to 64 bits each, then truncated.
  const double share = runs > 0 ? (TExtended(extinctRuns) / runs).ToDouble() : 0.0;
  return static_cast<std::int32_t>((TExtended(share) * 1000 + 0.5).Truncated());
}

std::string ExtinctRateText(std::int32_t extinctRuns, std::int32_t runs, std::string_view decimalSeparator) {
  const std::int32_t tenths = ExtinctTenthsOfPercent(extinctRuns, runs);
  std::string text = std::to_string(tenths / 10);
  text += decimalSeparator;
  text += static_cast<char>('0' + tenths % 10);
  return text;
}

std::string TRunTally::RateText(int period, std::string_view decimalSeparator) const {
  return ExtinctRateText(ExtinctCounts.at(static_cast<std::size_t>(period)), RunCount, decimalSeparator);
}

TTrajectory SimulateRun(TPopulation& population, TTransition& transition, std::span<const std::int32_t, 4> abundance,
                        TRunTally& tally) {
  assert(transition.IsReady());
  population.Setup(ClassPlants, abundance);
  TTrajectory trajectory{};
  trajectory[0] = population.TotalPlants();
  for (std::size_t s = 1; s <= Periods; ++s) {
    tally.MeshSteps += population.LiveMeshes();
    population.Step(transition);
    trajectory[s] = population.TotalPlants();
    if (population.IsExtinct()) ++tally.ExtinctCounts[s];
  }
  ++tally.RunCount;
  return trajectory;
}
