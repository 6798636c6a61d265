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
// them or a criterion's table does), in the categories a criterion gives
// (ThreatCategories): the NT of criterion E's table and "-" both count as "-"
// there, never LC, since criterion B is not assessed. The range always holds
// the best estimate. Which category is listed from a range is the listing's
// (Listing.h).
struct TCategoryRange {
  std::string Best;
  std::string Lowest;
  std::string Highest;

  // "VU–CR", or only "EN" where the range is one category.
  std::string Text() const;
  // Whether every category from "-" to CR is plausible.
  bool SpansAll() const;
};

TCategoryRange IucnCategoryRange(const std::string& best, const std::string& low, const std::string& high);
