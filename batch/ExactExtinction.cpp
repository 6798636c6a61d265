#include "batch/ExactExtinction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "batch/BackwardWalk.h"
#include "model/uPopulation.h"
#include "model/uTransition.h"

std::array<double, 6> ClassShares(std::span<const std::int64_t, 6> weighedCounts) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(weighedCounts);
  const std::vector<double> draws = transition.DrawShares();
  std::array<double, 6> shares{};
  std::copy(draws.begin(), draws.end(), shares.begin());
  return shares;
}

namespace {

// Where one change class sends a mesh of p plants in one period, as
// probabilities given that class: ToZero to no plants, AtFirst to First,
// AtLast to Last, EachBetween to every count strictly between them. Within a
// class the ratio r is uniform, the count becomes round(p * r), and it survives
// from r = 1 / sqrt(p) on; the died-out class scales by its bound and keeps
// round(p / 1000) from 1000 plants on, and a class whose bounds are equal
// (kept) has one ratio. Either First < Last, or AtLast and EachBetween are 0.
struct TClassOutcome {
  double ToZero = 0;
  std::int32_t First = 0;
  double AtFirst = 0;
  std::int32_t Last = 0;
  double AtLast = 0;
  double EachBetween = 0;
};

std::int32_t RoundedCount(double scaled) { return static_cast<std::int32_t>(std::floor(scaled + 0.5)); }

TClassOutcome ClassOutcome(std::int32_t p, std::size_t cls) {
  TClassOutcome o;
  const auto pointAt = [&o](std::int32_t count) {
    o.First = o.Last = count;
    o.AtFirst = 1.0;
  };
  if (cls == 0) {
    const double diedOut = p * ChangeBounds[0];
    pointAt(diedOut >= 1.0 ? RoundedCount(diedOut) : 0);
    return o;
  }
  const double lower = ChangeBounds[cls - 1];
  const double upper = ChangeBounds[cls];
  const double survivesFrom = 1.0 / std::sqrt(static_cast<double>(p));
  if (lower == upper) {
    pointAt(lower >= survivesFrom ? RoundedCount(p * lower) : 0);
    return o;
  }
  const double density = 1.0 / (upper - lower);
  const double from = std::clamp(survivesFrom, lower, upper);
  o.ToZero = (from - lower) * density;
  if (from == upper) return o;
  // The counts round(p * r) for r in [from, upper): the first and the last
  // take the part of the range that rounds to them, those between 1 / p each.
  // The last is the count just below upper: round(p * upper) unless p * upper
  // lies exactly on a half.
  o.First = RoundedCount(p * from);
  o.Last = RoundedCount(p * upper);
  if (p * upper + 0.5 == std::floor(p * upper + 0.5)) --o.Last;
  o.Last = std::max(o.Last, o.First);
  if (o.First == o.Last) {
    o.AtFirst = (upper - from) * density;
    return o;
  }
  o.AtFirst = ((o.First + 0.5) / p - from) * density;
  o.AtLast = (upper - (o.Last - 0.5) / p) * density;
  if (o.Last - o.First > 1) o.EachBetween = density / p;
  return o;
}

// Adds the next-period distribution of one count's mass: point masses and,
// for the ranges of counts that a uniform ratio reaches evenly, a difference
// array, so that a whole range costs two additions.
class TNextDistribution {
 public:
  explicit TNextDistribution(std::size_t size) : FPoints(size, 0.0), FSteps(size + 1, 0.0) {}

  void Add(const TClassOutcome& o, double mass) {
    FPoints[0] += mass * o.ToZero;
    FPoints[o.First] += mass * o.AtFirst;
    FPoints[o.Last] += mass * o.AtLast;
    if (o.EachBetween > 0) {
      FSteps[o.First + 1] += mass * o.EachBetween;
      FSteps[o.Last] -= mass * o.EachBetween;
    }
  }

  void TakeInto(std::vector<double>& distribution) {
    double running = 0.0;
    for (std::size_t m = 0; m < distribution.size(); ++m) {
      running += FSteps[m];
      distribution[m] = running + FPoints[m];
    }
    std::fill(FPoints.begin(), FPoints.end(), 0.0);
    std::fill(FSteps.begin(), FSteps.end(), 0.0);
  }

 private:
  std::vector<double> FPoints;
  std::vector<double> FSteps;
};

}  // namespace

namespace backward_walk {

TGeometryTable::TGeometryTable() : FCounts(MaxPlants + 1) {
  for (std::int32_t p = 1; p <= MaxPlants; ++p) {
    TCountGeometry& g = FCounts[p];
    g.InverseP = 1.0 / p;
    const double survivesFrom = 1.0 / std::sqrt(static_cast<double>(p));
    for (std::size_t cls = LastRange; cls >= 1 && ChangeBounds[cls] > survivesFrom; --cls) g.FirstLiving = cls;
    const double diedOut = p * ChangeBounds[0];
    g.DiedOutTo = diedOut >= 1.0 ? RoundedCount(diedOut) : 0;
    if (g.FirstLiving > LastRange) continue;
    const double lower = ChangeBounds[g.FirstLiving - 1];
    const double from = std::max(lower, survivesFrom);
    g.DyingLength = from - lower;
    const auto point = [p](double ratio) {
      const double x = p * ratio;
      const std::int32_t k = RoundedCount(x);
      return TIntegralPoint{k, x - k + 0.5};
    };
    g.Points[0] = point(from);
    for (std::size_t cls = g.FirstLiving; cls <= LastRange; ++cls)
      g.Points[cls - g.FirstLiving + 1] = point(ChangeBounds[cls]);
  }
  // The first living class falls as counts grow: a few runs of counts share one.
  for (std::int32_t p = 1; p <= MaxPlants; ++p) {
    if (FRuns.empty() || FRuns.back().FirstLiving != FCounts[p].FirstLiving)
      FRuns.push_back(TRun{p, p, FCounts[p].FirstLiving});
    FRuns.back().Last = p;
  }
}

const TGeometryTable& Geometry() {
  static const TGeometryTable table;
  return table;
}

namespace {

// A pair of doubles: a vector every processor the program and the page run
// on has, or that the compiler forms of two. The walks in lanes take it where
// the program is built without wide vectors (the page).
typedef double TLanePair __attribute__((vector_size(2 * sizeof(double))));

#define VANTERRA_LANES_ATTR
#include "batch/BackwardWalkLanes-inl.h"
#undef VANTERRA_LANES_ATTR

template <>
[[maybe_unused]] constexpr std::size_t LanesPerBlock<TLanePair> = 2;

}  // namespace
}  // namespace backward_walk

namespace {

// Moves the distribution of one mesh's plant count on by one period: the
// empty mesh stays empty, every other count spreads over the classes.
void AdvanceOnePeriod(std::vector<double>& distribution, const std::array<double, 6>& shares, TNextDistribution& next) {
  next.Add(TClassOutcome{1.0}, distribution[0]);
  for (std::size_t p = 1; p < distribution.size(); ++p) {
    const double mass = distribution[p];
    if (mass == 0.0) continue;
    for (std::size_t cls = 0; cls < shares.size(); ++cls)
      if (shares[cls] != 0.0) next.Add(ClassOutcome(static_cast<std::int32_t>(p), cls), mass * shares[cls]);
  }
  next.TakeInto(distribution);
}

}  // namespace

TExtinctionCurve MeshEmptyCurve(std::int32_t plants, const std::array<double, 6>& shares) {
  TExtinctionCurve curve{};
  if (plants <= 0) {
    curve.fill(1.0);
    return curve;
  }
  std::vector<double> distribution(static_cast<std::size_t>(plants) + 1, 0.0);
  distribution.back() = 1.0;
  TNextDistribution next(distribution.size());
  for (int period = 1; period <= Periods; ++period) {
    AdvanceOnePeriod(distribution, shares, next);
    // The masses are sums of many rounded products: keep the result a probability.
    curve[period] = std::clamp(distribution[0], 0.0, 1.0);
  }
  return curve;
}

TClassCurves ClassEmptyCurves(const std::array<double, 6>& shares) {
  return backward_walk::BackwardWalks<double, 1>({shares})[0];
}

std::array<TClassCurves, CurveLanes> ClassEmptyCurves(const std::array<std::array<double, 6>, CurveLanes>& shares) {
#ifdef VANTERRA_VECTOR_STEP
  return backward_walk::WalksInWideVectors(shares);
#else
  return backward_walk::WalksInBlocks<backward_walk::TLanePair>(shares);
#endif
}

void KeepRising(TExtinctionCurve& curve) {
  double highest = 0.0;
  for (double& p : curve) p = highest = std::clamp(std::max(p, highest), 0.0, 1.0);
}

TExtinctionCurve TaxonExtinction(const TClassCurves& empty, std::span<const std::int32_t, 4> classCounts,
                                 std::int32_t unknown, const std::array<double, 4>& unknownMix) {
  TClassCurves ordered = empty;
  for (std::size_t c = 0; c < ordered.size(); ++c) {
    KeepRising(ordered[c]);
    if (c > 0)
      for (int s = 0; s <= Periods; ++s) ordered[c][s] = std::min(ordered[c][s], ordered[c - 1][s]);
  }
  TExtinctionCurve extinct{};
  extinct.fill(1.0);
  extinct[0] = 0.0;
  for (int s = 1; s <= Periods; ++s) {
    double unknownEmpty = 0.0;
    double least = 1.0;
    double most = 0.0;
    for (std::size_t c = 0; c < classCounts.size(); ++c) {
      if (classCounts[c] > 0) extinct[s] *= std::pow(ordered[c][s], classCounts[c]);
      unknownEmpty += unknownMix[c] * ordered[c][s];
      if (unknownMix[c] > 0) {
        least = std::min(least, ordered[c][s]);
        most = std::max(most, ordered[c][s]);
      }
    }
    if (unknown > 0) extinct[s] *= std::pow(std::min(std::max(unknownEmpty, least), most), unknown);
  }
  KeepRising(extinct);
  return extinct;
}

TExtinctionCurve ExactExtinction(std::span<const std::int32_t, 4> classCounts,
                                 std::span<const std::int64_t, 6> weighedCounts) {
  return TaxonExtinction(ClassEmptyCurves(ClassShares(weighedCounts)), classCounts);
}
