#include "assess/Category.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "assess/SurveyQuantities.h"

THorizons THorizons::ForGeneration(std::optional<double> generationYears) {
  return {CriterionE.Thresholds[0].Horizon->For(generationYears),
          CriterionE.Thresholds[1].Horizon->For(generationYears)};
}

TCriterionEDecision DecideCriterionE(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  TCriterionEDecision decision;
  decision.Iucn =
      DecideByTable(CriterionE, generationYears, [&](double years) { return ProbabilityAt(probability, years); });
  for (std::size_t i = 0; i < CriterionE.Thresholds.size(); ++i) {
    const TReading& r = decision.Iucn.Readings[i];
    if (!r.Met) continue;
    return {CriterionE.Thresholds[i].Category, *r.Years, r.Quantity,
            CriterionE.Thresholds[i].Value,    true,     decision.Iucn};
  }
  const double years = NationalNt.Horizon->For(generationYears);
  const double p = ProbabilityAt(probability, years);
  const bool met = p >= NationalNt.Value;
  return {met ? NationalNt.Category : "-", years, p, NationalNt.Value, met, decision.Iucn};
}

std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears) {
  return DecideCriterionE(probability, generationYears).Category;
}

std::string TCriterionEDecision::Text() const {
  return "P(" + YearsText(Years) + " y) = " + ShownOnItsSide(Probability, Threshold, true) + " % " +
         (Met ? "≥ " : "< ") + ShownOnItsSide(Threshold, Threshold, true) + " %";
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
