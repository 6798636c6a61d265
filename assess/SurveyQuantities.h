#pragma once
// The quantities the red-list criteria read from a mesh survey, as the model
// reads it: the plants now and their plausible range, the expected plants at
// each tenth year and the projected reduction, an observed continuing
// decline, the largest subpopulation (a mesh, as the assessor confirms) and
// its share, and the median time to extinction.
//
// Assumptions, stated wherever the results are (Assumptions): the model's
// plants are mature individuals, and each mesh is one subpopulation.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "assess/ExactExtinction.h"
#include "assess/Listing.h"
#include "assess/Uncertainty.h"

// What an assessor confirms before filing a listing, as the usage text, the
// manual and the record state it.
inline constexpr std::array<const char*, 3> Assumptions{
    "the plants of the model (3, 31, 316 and 3162 a mesh by abundance class) are taken as mature individuals",
    "each mesh is taken as one subpopulation",
    "criterion B is not assessed: a mesh survey gives neither the area of occupancy at the 2 x 2 km reference "
    "scale nor the number of locations, so no criterion met is \"-\", never LC"};

inline constexpr double NoUpperBound = std::numeric_limits<double>::infinity();

// The fewest and the most plants a mesh of each abundance class may hold.
inline constexpr std::array<double, 4> ClassLeastPlants{1, 11, 101, 1001};
inline constexpr std::array<double, 4> ClassMostPlants{10, 100, 1000, NoUpperBound};

// A quantity's best estimate and its plausible range.
struct TEstimate {
  double Best = 0;
  double Low = 0;
  double High = 0;  // NoUpperBound where there is none
};

// N0: ClassPlants per known mesh, and per unknown mesh the known meshes' mean
// plants per mesh; its range from the class bounds, an unknown mesh holding
// at least 1 plant and at most any number. REQUIRES: a known mesh.
TEstimate PopulationNow(const TMeshes& meshes);

// E[N(t)] at period index 0 .. 10 from each class's expected plants, the
// unknown meshes of class c with probability unknownMix[c].
TExtinctionCurve TaxonExpectedPlants(const TClassCurves& classPlants, const TMeshes& meshes,
                                     const std::array<double, 4>& unknownMix);

// R(h) = 1 - E[N(h)] / N0, E[N] read between tenth years geometrically (a
// constant rate within a period): E[N(10k + 10f)] = E[N(10k)]^(1 - f)
// E[N(10k + 10)]^f. REQUIRES: 0 <= years <= 100, expected[0] > 0, expected
// known up to the period after `years`.
double ProjectedReduction(const TExtinctionCurve& expected, double years);

// The periods up to which ProjectedReduction reads E[N] at `years`, or at
// every one of a list of them.
int PeriodsToRead(double years);
int PeriodsToRead(std::span<const double> years);

// P(h), read between tenth years linearly. REQUIRES: 0 <= years <= 100.
double ProbabilityAt(const TExtinctionCurve& probability, double years);

// The meshes entered with a decline (c1 .. c5): an observed continuing
// decline where there is one. The died-out mesh the model adds is none.
std::int64_t DeclinedMeshes(std::span<const std::int32_t, 6> changes);

// The largest subpopulation: the representative count of the highest class
// with a known mesh, at least its class's fewest plants and at most its most
// (or any number where a mesh's class is unknown); its share of N0, at least
// its fewest over the fewest and itself and the others at their most, at most
// its most over itself and the others at their fewest.
struct TLargestSubpopulation {
  TEstimate Plants;
  TEstimate Share;
};
TLargestSubpopulation LargestSubpopulation(const TMeshes& meshes, const TEstimate& population);

// Meshes that hold plants, known and unknown.
std::int64_t MeshesWithPlants(const TMeshes& meshes);

// The quantities of a survey at its best estimate, from its walk.
struct TSurveyFigures {
  TEstimate Population;               // N0
  TExtinctionCurve ExpectedPlants{};  // E[N(t)]
  std::int64_t DeclinedMeshes = 0;
  TLargestSubpopulation Largest;
};
TSurveyFigures SurveyFigures(const TMeshes& meshes, std::span<const std::int32_t, 6> changes, const TClassWalk& walk);

// What the criteria read at the best estimate: the figures' best estimates
// and the probability of extinction `extinction` (exact or sampled).
TCriteriaInputs BestEstimateInputs(const TSurveyFigures& figures, std::optional<double> generationYears,
                                   const TExtinctionCurve& extinction);

// What the criteria read at an end of the plausible range: the low end
// (least threatened) the most plants, the least reduction and the low
// extinction bound; the high end the opposite. REQUIRES: bounds with the
// reductions at every horizon the criteria read.
TCriteriaInputs EndInputs(const TSurveyFigures& figures, std::optional<double> generationYears,
                          const TExtinctionBounds& bounds, bool high);

// How far the time to extinction is looked for.
inline constexpr int LongestExtinctionYears = 1000;

// The best estimate's walk, continued past ten periods for the time to
// extinction: the first whole year at which P reaches 50 %, P read between
// tenth years linearly as criterion E's time limits read it; none where it
// does not within LongestExtinctionYears.
struct TBestWalk {
  TClassWalk Walk;
  std::optional<int> MedianExtinctionYears;
};
TBestWalk WalkBestEstimate(const std::array<double, 6>& shares, const TMeshes& meshes);

// "340", or ">1000" where none.
std::string MedianExtinctionText(std::optional<int> years);
