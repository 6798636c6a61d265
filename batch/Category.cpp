#include "batch/Category.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

TCriterionEDecision DecideCriterionE(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  const THorizons horizons = THorizons::ForGeneration(generationYears);
  struct TRule {
    const char* Category;
    double Years;
    double Threshold;
  };
  const TRule rules[] = {{"CR", horizons.CrYears, 0.5},
                         {"EN", horizons.EnYears, 0.2},
                         {"VU", LongestLimitYears, 0.1},
                         {"NT", LongestLimitYears, 0.001}};
  for (const TRule& rule : rules) {
    const int period = PeriodForYears(rule.Years);
    if (probability[period] >= rule.Threshold)
      return {rule.Category, 10 * period, probability[period], rule.Threshold, true};
  }
  const TRule& last = rules[std::size(rules) - 1];
  const int period = PeriodForYears(last.Years);
  return {"-", 10 * period, probability[period], last.Threshold, false};
}

std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  return DecideCriterionE(probability, generationYears).Category;
}

std::string TCriterionEDecision::Text() const {
  const auto percent = [](double fraction, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, fraction * 100);
    return std::string(buffer);
  };
  std::string shown = percent(Probability, 3);
  for (int digits = 4; digits <= 17 && (std::strtod(shown.c_str(), nullptr) >= Threshold * 100) != Met; ++digits)
    shown = percent(Probability, digits);
  return "P(" + std::to_string(Years) + " y) = " + shown + " % " + (Met ? "≥ " : "< ") + percent(Threshold, 3) + " %";
}

namespace {

// The IUCN categories of criterion E, least threatened first.
constexpr std::array<const char*, 4> IucnOrder{"LC", "VU", "EN", "CR"};

int IucnRank(const std::string& category) {
  for (std::size_t i = 1; i < IucnOrder.size(); ++i)
    if (category == IucnOrder[i]) return static_cast<int>(i);
  return 0;  // the national NT and "-"
}

}  // namespace

TCategoryRange IucnCategoryRange(const std::string& best, const std::string& low, const std::string& high) {
  const int bestRank = IucnRank(best);
  const int lowest = std::min({IucnRank(low), IucnRank(high), bestRank});
  const int highest = std::max({IucnRank(low), IucnRank(high), bestRank});
  TCategoryRange range{IucnOrder[bestRank], IucnOrder[lowest], IucnOrder[highest]};
  const bool bestThreatenedBelowCr = bestRank == 1 || bestRank == 2;
  if (lowest == 0 && highest == 3)
    range.Listed = "DD";
  else if (lowest == 0 && highest >= 1 && !bestThreatenedBelowCr)
    range.Listed = "NT";
  return range;
}

std::string TCategoryRange::Text() const {
  if (Lowest == Highest) return Listed;
  return Listed + " (" + Lowest + "–" + Highest + ")";
}
