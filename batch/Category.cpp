#include "batch/Category.h"

#include <algorithm>
#include <cmath>

int PeriodForYears(double years) { return std::clamp(static_cast<int>(std::ceil(years / 10.0 - 1e-12)), 0, Periods); }

std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  const double generation = generationYears.value_or(0.0);
  const auto within = [&](double years) { return probability[PeriodForYears(years)]; };
  if (within(std::max(10.0, 3 * generation)) >= 0.5) return "CR";
  if (within(std::max(20.0, 5 * generation)) >= 0.2) return "EN";
  if (within(100) >= 0.1) return "VU";
  if (within(100) >= 0.001) return "NT";
  return "-";
}
