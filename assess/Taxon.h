#pragma once
// One taxon of a red list: read from its CSV row, simulated as a fresh start
// of the window would simulate it, with its exact extinction probabilities
// and its criterion E category.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assess/Category.h"
#include "assess/ExactExtinction.h"
#include "assess/Listing.h"
#include "assess/Protection.h"
#include "assess/SurveyQuantities.h"
#include "assess/Uncertainty.h"
#include "model/uSimulation.h"
#include "redlist/ListDefaults.h"
#include "redlist/TaxonRow.h"

class TRaster;

// Fewer meshes with an observed change than this make a warning.
inline constexpr std::int32_t FewChangedMeshes = 10;

struct TAssessment {
  std::int32_t InitialPlants = 0;  // of the known meshes, which the runs simulate
  TRunTally Tally;
  // The best estimate, unknown meshes spread over the classes as the known ones are.
  TExtinctionCurve Exact{};
  std::string Category;
  TCriterionEDecision Decision;  // what decided Category
  std::int32_t Draws = 0;
  TExtinctionBounds Bounds;
  std::string CategoryLow;   // of Bounds.Low
  std::string CategoryHigh;  // of Bounds.High
  TCategoryRange Range;
  std::vector<TWarning> Warnings;

  // The other criteria's quantities, best estimates with their ranges.
  TSurveyFigures Figures;
  std::optional<int> MedianExtinctionYears;
  // Every criterion at the best estimate and at the low and high ends.
  TCriteriaDecisions AtBest;
  TCriteriaDecisions AtLow;
  TCriteriaDecisions AtHigh;
  TListing Listing;
  // The same survey under its protected meshes, and the fewest meshes more to protect.
  TProtectedAssessment Protection;
};

// What a front end may change of an assessment beyond the program's options:
// a seed of its own (0, the program's, starts the runs' random source as a
// fresh start of the window does and the draws' stream at DrawSeed; another
// starts the runs' source there and the draws' stream that far past
// DrawSeed), and a call after every walk of draws, which may throw to stop.
struct TAssessExtras {
  std::uint32_t Seed = 0;
  std::function<void()> AfterEachDrawWalk;
};

// Runs the taxon's known meshes after a fresh start of the random source and,
// where `chart` is given, draws on it what the window's chart would show after
// that Calculate; bounds from `draws` Dirichlet draws (see Uncertainty.h);
// afterEachRun, where given, is called after every run; the listing as the
// attitude lists it; a protected mesh keeps its plants in a period with
// probability protectionSuccess (see Protection.h). Throws TRowError when its
// meshes do not fit in memory.
TAssessment AssessTaxon(const TTaxon& taxon, bool categoryFromMonteCarlo, TRaster* chart, std::int32_t draws = 0,
                        const std::function<void()>& afterEachRun = {}, TAttitude attitude = TAttitude::Best,
                        double protectionSuccess = DefaultProtectionSuccess, const TAssessExtras& extras = {});

// The warnings of an assessment: where the 95 % Wilson interval of the runs'
// 100-year rate does not hold `simulatedExact`, the exact probability of the
// meshes they simulate (sampling noise, which more runs narrow), where fewer
// than FewChangedMeshes meshes with an observed change back the estimate, and
// where at most FewMeshesForD2 meshes hold plants (VU D2 may apply), then the
// listing's own (Listing.h).
std::vector<TWarning> AssessmentWarnings(const TTaxon& taxon, const TRunTally& tally, double simulatedExact,
                                         const TListing& listing);

// The 95 % Wilson score interval for k successes in n trials, as fractions:
// exactly 0 below for k = 0 and exactly 1 above for k = n.
std::array<double, 2> WilsonInterval(std::int32_t k, std::int32_t n);
