#pragma once
// The red-list category under criterion E (its table in Criteria.h), from the
// probability of being extinct at each tenth year, with the national NT
// beside it (not one of criterion E); otherwise "-". A time limit between two
// tenth years is read by linear interpolation of the probability between them.

#include <optional>
#include <string>

#include "assess/Criteria.h"
#include "assess/ExactExtinction.h"

// The CR and EN time limits in years, each at most 100.
// REQUIRES: generationYears, where given, is positive.
struct THorizons {
  double CrYears = 10;
  double EnYears = 20;

  static THorizons ForGeneration(std::optional<double> generationYears);
};

// REQUIRES: generationYears, where given, is positive.
std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears);

// What decided a category: the probability at the year where it was read, and
// the threshold it met (or, for "-", the national one it fell short of).
struct TCriterionEDecision {
  std::string Category;  // CR, EN, VU, the national NT or "-"
  double Years = 0;
  double Probability = 0;
  double Threshold = 0;
  bool Met = false;
  TCriterionDecision Iucn;  // by criterion E's table alone: CR, EN, VU or "-"

  // For example "P(10.02 y) = 23.4 % ≥ 20 %"; the probability is shown with
  // as many digits as it takes to stay on its side of the threshold.
  std::string Text() const;
};

// The category as CriterionECategory gives it, with what decided it.
TCriterionEDecision DecideCriterionE(const TExtinctionCurve& probability, std::optional<double> generationYears);

// The plausible range of categories, from the best estimate and the
// categories of the low and the high bound (each as CriterionECategory gives
// them). The range is stated in the IUCN categories of criterion E alone: the
// national NT and "-" both count as LC there, and the range always holds the
// best estimate. Where the range spans several categories, the listed one is
//   DD  where it spans LC to CR (every category from LC to CR plausible);
//   NT  where it holds LC and VU or EN, unless the best estimate is VU or EN;
//   otherwise the best estimate.
struct TCategoryRange {
  std::string Listed;
  std::string Lowest;
  std::string Highest;

  // "EN (VU–CR)", or only "EN" where the range is one category.
  std::string Text() const;
};

TCategoryRange IucnCategoryRange(const std::string& best, const std::string& low, const std::string& high);
