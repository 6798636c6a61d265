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
  const std::string shown = Probability * 100 < LeastCitedPercent && Threshold * 100 > LeastCitedPercent
                                ? " " + CitedProbability(Probability)
                                : " = " + ShownOnItsSide(Probability, Threshold, true);
  return "P(" + YearsText(Years) + " y)" + shown + " % " + (Met ? "≥ " : "< ") +
         ShownOnItsSide(Threshold, Threshold, true) + " %";
}

TCategoryRange IucnCategoryRange(const std::string& best, const std::string& low, const std::string& high) {
  const int bestRank = ThreatRank(best);
  const int lowest = std::min({ThreatRank(low), ThreatRank(high), bestRank});
  const int highest = std::max({ThreatRank(low), ThreatRank(high), bestRank});
  return {ThreatCategories[bestRank], ThreatCategories[lowest], ThreatCategories[highest]};
}

std::string TCategoryRange::Text() const { return Lowest == Highest ? Lowest : Lowest + "–" + Highest; }

bool TCategoryRange::SpansAll() const {
  return ThreatRank(Lowest) == 0 && ThreatRank(Highest) + 1 == static_cast<int>(ThreatCategories.size());
}
