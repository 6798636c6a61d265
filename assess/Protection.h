#pragma once
// What protection would change. A protected mesh keeps its plants unchanged
// in each period with probability `success` (independently, period by
// period); otherwise it changes as every other mesh does. Unknown meshes are
// never protected.
//
// One period of a protected mesh's chain is (1 - P) T + P I, T the period of
// an unprotected mesh, and the two commute, so n periods of it are
//   sum over k of C(n, k) (1 - P)^k P^(n - k) T^k:
// the protected mesh's curves (empty and expected plants) at period n are a
// binomial mixture of the unprotected mesh's curves at periods 0 .. n, which
// the assessment's walk has already made. Nothing is walked again.
//
// A survey's probability under protection is the unprotected one times, for
// each protected mesh of class c, the ratio of its class's protected empty
// probability to the unprotected one, taken as exp of a sum of logs of those
// ratios (each <= 0, since a kept mesh is the best a period can do to it):
// so the probability never rises as a mesh more is protected, rounding
// included, and at P = 0 (every ratio 1, its log 0) it is the unprotected
// one bit for bit. The expected plants gain the same way by each protected
// mesh's gain (>= 0).
//
// The fewest meshes to protect: how many more meshes of each class, among the
// unprotected known ones, lower the best estimate's category (the highest over
// A3, C, D and E, before the range rules) by at least one step. Standard
// library only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assess/ExactExtinction.h"
#include "assess/Listing.h"
#include "assess/SurveyQuantities.h"
#include "assess/Uncertainty.h"

using TClassMeshes = std::array<std::int32_t, 4>;

// The weights of the binomial mixture for one chance of success:
// Of[n][k] = C(n, k) (1 - P)^k P^(n - k), the chance that a protected mesh
// changed in k of n periods. REQUIRES: 0 <= success <= 1.
struct TKeepingWeights {
  explicit TKeepingWeights(double success);
  // An unprotected mesh's curve made a protected mesh's, up to period index `periods` (0 after it).
  TExtinctionCurve Mixed(const TExtinctionCurve& curve, int periods) const;

  std::array<std::array<double, Periods + 1>, Periods + 1> Of{};
};

// The walk of a protected mesh from an unprotected mesh's walk (the binomial
// mixture above), its plants as far as the walk's. REQUIRES: 0 <= success <= 1.
TClassWalk ProtectedWalk(const TClassWalk& walk, double success);

// What protecting meshes does to one survey under one walk, worked out once
// so that each choice of protected meshes costs a sum and an exp a period.
class TProtectionEffect {
 public:
  TProtectionEffect() = default;
  // For the walk of an unprotected mesh, the unknown meshes of class c with
  // probability unknownMix[c]; the effect of protecting a mesh is worked out
  // for the classes where mostProtected[c] > 0 (a choice protects no more).
  TProtectionEffect(const TClassWalk& walk, double success, const TMeshes& meshes,
                    const std::array<double, 4>& unknownMix, const TClassMeshes& mostProtected);
  TProtectionEffect(const TClassWalk& walk, const TKeepingWeights& weights, const TMeshes& meshes,
                    const std::array<double, 4>& unknownMix, const TClassMeshes& mostProtected);

  // P(no plant anywhere at period s) with protectedMeshes[c] of the known
  // meshes of class c protected; rising with time (KeepRising). With none
  // protected, TaxonExtinction's curve bit for bit.
  // REQUIRES: protectedMeshes within the survey's known meshes and within mostProtected.
  TExtinctionCurve Extinction(const TClassMeshes& protectedMeshes) const;
  // E[N(t)] at period index 0 .. 10 (0 past the walk's plants), as
  // TaxonExpectedPlants gives it with none protected.
  TExtinctionCurve ExpectedPlants(const TClassMeshes& protectedMeshes) const;

 private:
  TExtinctionCurve FUnprotected{};               // P before KeepRising, none protected
  std::array<TExtinctionCurve, 4> FLogRatio{};   // log(protected / unprotected empty), <= 0
  TExtinctionCurve FPlants{};                    // E[N], none protected
  std::array<TExtinctionCurve, 4> FPlantGain{};  // a protected mesh's expected plants more, >= 0
#ifndef NDEBUG
  TClassMeshes FMostProtected{};
#endif
};

// The best estimate under a choice of protected meshes: its curve, its
// expected plants and its criteria (A3 and C1 from the expectations, E from
// the curve, C2a and D as they are), and the rank of its category.
struct TProtectedReading {
  TExtinctionCurve Extinction{};
  TSurveyFigures Figures;
  TCriteriaDecisions Decisions;
  int Rank = 0;
};
TProtectedReading ReadProtected(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                std::optional<double> generationYears, const TClassMeshes& protectedMeshes);

// The fewest meshes more to protect, or why none will do.
struct TFewestMeshes {
  std::optional<TClassMeshes> Added;  // none where no choice lowers the category
  std::int32_t Total = 0;
  std::string Category;  // the best estimate's category with them protected
  double Probability100 = 0;
  std::string Note;  // why none will do; empty where some will
};

// Searches every choice of meshes more to protect, at most room[c] of class
// c, for the fewest in all that bring the best estimate below `fromRank`
// (ThreatRank; nothing to search below VU); of those, the one of the lowest
// P(100 y), then the one with the fewest of a1, then of a2, ... The search
// is exact and bounded by monotony: protecting a mesh more never raises a
// probability nor lowers an expectation, so never raises the category, and
// what holds with every mesh of two classes protected bounds what the other
// two need. The two classes of least room are taken choice by choice; for
// each, the fewest of the third and fourth walk a staircase (the fourth
// needed falls as the third grows), and a choice of more meshes in all than
// the best found is never evaluated: at most (b + 1)^2 (2 b + 2) readings
// for a best total of b, and never more than the choices there are.
TFewestMeshes FewestMeshesToProtect(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                    std::optional<double> generationYears, const TClassMeshes& protectedNow,
                                    const TClassMeshes& room, int fromRank);

// One point of the path from none more protected to every known mesh: the
// meshes more protected in all, P(100 y) and the best estimate's category.
struct TProtectionStep {
  std::int32_t Added = 0;
  double Probability100 = 0;
  std::string Category;
};
// The path that protects one mesh more at a time, first the fewest-meshes
// choice's (where there is one) and then the rest, each time the mesh of the
// class that gives the lowest P(100 y).
std::vector<TProtectionStep> ProtectionPath(const TProtectionEffect& effect, const TSurveyFigures& figures,
                                            std::optional<double> generationYears, const TClassMeshes& protectedNow,
                                            const TClassMeshes& room, const std::optional<TClassMeshes>& first);

// The taxon under the given protection beside the assessment's own: its
// curve and expected plants, their 95 % range from the assessment's own
// draws (paired), its criteria at the best estimate and at both ends, its
// listing, and the fewest meshes more to protect.
struct TProtectedAssessment {
  double Success = 0;
  TClassMeshes Meshes{};  // protected, per class
  TExtinctionCurve Exact{};
  TExtinctionCurve ExpectedPlants{};
  TExtinctionBounds Bounds;
  TCriteriaDecisions AtBest;
  TCriteriaDecisions AtLow;
  TCriteriaDecisions AtHigh;
  TListing Listing;
  TFewestMeshes Fewest;
  TProtectionEffect Effect;  // the best estimate's, for the path

  // Whether protection changes anything: where no mesh is protected or P is
  // 0, every figure is the assessment's own bit for bit.
  bool Changes() const;
};

// The survey under the given protection at its best estimate, from the
// best estimate's walk. REQUIRES: protectedMeshes within the known meshes.
TProtectedAssessment StartProtection(const TClassWalk& bestWalk, const TMeshes& meshes,
                                     const TClassMeshes& protectedMeshes, double success);

// Its reading of each walk the assessment's bounds are made from, for
// UncertainExtinction, so that its bounds come from the same draws.
TPairedReading ProtectedDraws(const TProtectedAssessment& p, const TMeshes& meshes,
                              std::span<const double> reductionYears);

// The rest, once p.Bounds are set (the assessment's own where protection
// changes nothing): the criteria, the listing by `attitude`, and the fewest
// meshes more to protect to bring the best estimate below `fromRank`.
void FinishProtection(TProtectedAssessment& p, const TMeshes& meshes, const TSurveyFigures& figures,
                      std::optional<double> generationYears, TAttitude attitude, int fromRank);
