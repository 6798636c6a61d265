#pragma once
// The red-list category under criterion E, from the probability of being
// extinct at each tenth year:
//   CR  P >= 50 % within 10 years or three generations, whichever is longer;
//   EN  P >= 20 % within 20 years or five generations, whichever is longer;
//   VU  P >= 10 % within 100 years;
//   NT  P >= 0.1 % within 100 years (a national rule, not one of criterion E);
//   otherwise "-".
// A time limit never exceeds 100 years, and one that falls between two tenth
// years is read at the next one up. Without a generation length the limits
// are 10, 20 and 100 years.

#include <optional>
#include <string>

#include "batch/ExactExtinction.h"

// The CR and EN time limits in years, each at most 100.
// REQUIRES: generationYears, where given, is positive.
struct THorizons {
  double CrYears = 10;
  double EnYears = 20;

  static THorizons ForGeneration(std::optional<double> generationYears);
};

// REQUIRES: generationYears, where given, is positive.
std::string CriterionECategory(const TExtinctionCurve& probability, std::optional<double> generationYears);

// The period index at which a time limit of `years` is read; limits beyond
// 100 years are read at 100.
int PeriodForYears(double years);
