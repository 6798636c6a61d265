#pragma once
// How uncertain a taxon's extinction probabilities are, given that its change
// counts are a sample of surveyed meshes.
//
// The class shares are drawn from a Dirichlet distribution whose parameters
// are the change counts as the distribution weighs them (the died-out one
// counted one higher than entered), so that its mean is the point estimate;
// each draw gives one exact extinction curve, and the bounds are the 2.5 %
// and 97.5 % quantiles of those curves at each tenth year. Meshes whose
// abundance class is unknown widen the bounds: the low bound takes them all
// as the highest class, the high bound all as the lowest.
//
// Every call starts its own random stream from DrawSeed, so the bounds depend
// only on the counts and the number of draws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "assess/ExactExtinction.h"

// SplitMix64: state += 0x9E3779B97F4A7C15, then the state mixed by two
// multiply-xorshift rounds (constants 0xBF58476D1CE4E5B9, 0x94D049BB133111EB).
// Uniform draws take the top 53 bits and a half: (x >> 11) + 0.5 over 2^53,
// never 0 or 1. Normal draws come in pairs by Marsaglia's polar method, gamma
// draws by Marsaglia and Tsang's squeeze method (with the shape + 1 and a
// power of a uniform below a shape of 1).
class TDrawStream {
 public:
  explicit TDrawStream(std::uint64_t seed) : FState(seed) {}

  std::uint64_t Next();
  double NextUniform();
  double NextNormal();
  // REQUIRES: shape >= 0; a shape of 0 gives 0 without a draw.
  double NextGamma(double shape);

 private:
  std::uint64_t FState;
  bool FHaveSpareNormal = false;
  double FSpareNormal = 0;
};

// The seed every row's stream starts from.
inline constexpr std::uint64_t DrawSeed = 0x5641'4E54'4552'5241;  // "VANTERRA"

// One draw of class shares: gamma draws of each count's shape, normalised.
// REQUIRES: counts not negative, their sum positive.
std::array<double, 6> DirichletShares(TDrawStream& stream, std::span<const std::int64_t, 6> weighedCounts);

// The q-quantile of `values` (0 <= q <= 1), interpolated between the order
// statistics at (n - 1) q. REQUIRES: values not empty. Reorders values.
double Quantile(std::vector<double>& values, double q);

inline constexpr double LowQuantile = 0.025;
inline constexpr double HighQuantile = 0.975;

// The meshes of a survey: known ones per abundance class, and unknown ones.
struct TMeshes {
  std::array<std::int32_t, 4> Known{};
  std::int32_t Unknown = 0;

  // The share of the known meshes in each class, which the best estimate
  // gives each unknown mesh. REQUIRES: a known mesh.
  std::array<double, 4> KnownMix() const;
};

// The plausible range of the projected reduction R(h) at one horizon: the
// 2.5 % quantile over the draws with the unknown meshes all of the highest
// class, the 97.5 % one with them all of the lowest.
struct TReductionBounds {
  double Years = 0;
  double Low = 0;
  double High = 0;
};

struct TExtinctionBounds {
  TExtinctionCurve Low{};
  TExtinctionCurve High{};
  std::vector<TReductionBounds> Reductions;  // one a horizon asked for, in its order

  // REQUIRES: a horizon asked for.
  const TReductionBounds& ReductionAt(double years) const;
};

// The unknown meshes all of the highest class, where a survey is least at
// risk (the low ends), or all of the lowest (the high ends).
inline constexpr std::array<double, 4> UnknownAllHighest{0, 0, 0, 1};
inline constexpr std::array<double, 4> UnknownAllLowest{1, 0, 0, 0};

// What one walk gives at both ends: the curves and the reductions at each
// horizon asked for, in its order.
struct TWalkEnds {
  TExtinctionCurve Low{};
  TExtinctionCurve High{};
  std::vector<double> ReductionLow;
  std::vector<double> ReductionHigh;
};

// A second reading of every walk the bounds are made from, the point's or
// each draw's, so that its bounds come from the same draws (paired): what it
// makes of a walk at both ends, the best estimate and its expected plants
// that its bounds hold as UncertainExtinction's hold its own, and, after
// UncertainExtinction, its bounds.
struct TPairedReading {
  std::function<TWalkEnds(const TClassWalk& walk)> Ends;
  TExtinctionCurve Best{};
  TExtinctionCurve BestPlants{};
  TExtinctionBounds Bounds;
};

// The bounds from `draws` Dirichlet draws, each walked with the expected
// plants as far as the longest of reductionYears; with no draws, the point
// estimate's walk with the unknown meshes as the highest and as the lowest
// class. Either way each extinction bound rises with time and they hold the
// best estimate, BestExtinction(point.Empty, meshes), as the reduction
// bounds hold the best estimate's reduction: where the quantiles leave it out
// (few draws, a skewed spread, or a power of very many unknown meshes
// turning an ulp into a gap) they are widened to it, so that low <= best <=
// high at every period and horizon. Where `paired` is given, its bounds too.
// REQUIRES: weighed counts not negative with a positive sum; point's plants
// walked as far as reductionYears.
// What a caller may change of the draws: the seed of their stream (DrawSeed
// is the program's), and a call after every walk of draws, which may throw
// to stop them (an interrupt).
struct TDrawOptions {
  std::uint64_t Seed = DrawSeed;
  std::function<void()> AfterEachWalk;
};

TExtinctionBounds UncertainExtinction(const TClassWalk& point, const TMeshes& meshes,
                                      std::span<const std::int64_t, 6> weighedCounts, std::int32_t draws,
                                      std::span<const double> reductionYears = {}, TPairedReading* paired = nullptr,
                                      const TDrawOptions& options = {});

// The best estimate's mix of the unknown meshes: as the known ones are (none
// where there are no unknown meshes).
std::array<double, 4> BestUnknownMix(const TMeshes& meshes);

// For the benchmarks, which compare the widths: UncertainExtinction walks its
// draws CurveLanes at a time where lanes is CurveLanes, else (0) as many as
// the widest walk takes (WidestCurveLanes). Every width gives the same bounds.
void HoldDrawLanes(std::size_t lanes);

// The point estimate: the unknown meshes spread over the classes as the known ones are.
TExtinctionCurve BestExtinction(const TClassCurves& empty, const TMeshes& meshes);
