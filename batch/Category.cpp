#include "batch/Category.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double LongestLimitYears = 10.0 * Periods;
}

THorizons THorizons::ForGeneration(std::optional<double> generationYears) {
  const double generation = generationYears.value_or(0.0);
  return {std::min(LongestLimitYears, std::max(10.0, 3 * generation)),
          std::min(LongestLimitYears, std::max(20.0, 5 * generation))};
}

int PeriodForYears(double years) {
  // Capped before the conversion: a limit of thousands of years is read at 100.
  const double capped = std::clamp(years, 0.0, LongestLimitYears);
  return std::clamp(static_cast<int>(std::ceil(capped / 10.0 - 1e-12)), 0, Periods);
}

std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  const THorizons horizons = THorizons::ForGeneration(generationYears);
  const auto within = [&](double years) { return probability[PeriodForYears(years)]; };
  if (within(horizons.CrYears) >= 0.5) return "CR";
  if (within(horizons.EnYears) >= 0.2) return "EN";
  if (within(LongestLimitYears) >= 0.1) return "VU";
  if (within(LongestLimitYears) >= 0.001) return "NT";
  return "-";
}
