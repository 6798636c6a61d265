// The exact curves (see ExactExtinction.h): where one period sends a mesh of
// each plant count (the geometry table the backward walk reads), the forward
// walk that checks it (its reading of the change classes' rules,
// ClassOutcome, beside the geometry table's, which it checks), the backward
// walks, and the curves and bounds made rising. Needs the survey's model
// (model/) and BackwardWalk.h.
#include "assess/ExactExtinction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "assess/BackwardWalk.h"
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
// array, so that a whole range costs two additions. Masses are held as TReal.
template <typename TReal>
class TNextDistribution {
 public:
  explicit TNextDistribution(std::size_t size) : FPoints(size, 0.0), FSteps(size + 1, 0.0) {}

  void Add(const TClassOutcome& o, TReal mass) {
    FPoints[0] += mass * o.ToZero;
    FPoints[o.First] += mass * o.AtFirst;
    FPoints[o.Last] += mass * o.AtLast;
    if (o.EachBetween > 0) {
      FSteps[o.First + 1] += mass * o.EachBetween;
      FSteps[o.Last] -= mass * o.EachBetween;
    }
  }

  void TakeInto(std::vector<TReal>& distribution) {
    TReal running = 0.0;
    for (std::size_t m = 0; m < distribution.size(); ++m) {
      running += FSteps[m];
      distribution[m] = running + FPoints[m];
    }
    std::fill(FPoints.begin(), FPoints.end(), 0.0);
    std::fill(FSteps.begin(), FSteps.end(), 0.0);
  }

 private:
  std::vector<TReal> FPoints;
  std::vector<TReal> FSteps;
};

}  // namespace

namespace backward_walk {

std::size_t FirstLivingClass(std::int32_t p) {
  const double survivesFrom = 1.0 / std::sqrt(static_cast<double>(p));
  std::size_t first = LastRange + 1;
  for (std::size_t cls = LastRange; cls >= 1 && ChangeBounds[cls] > survivesFrom; --cls) first = cls;
  return first;
}

TGeometryTable::TGeometryTable() : FCounts(MaxPlants + 1) {
  for (std::int32_t p = 1; p <= MaxPlants; ++p) {
    TCountGeometry& g = FCounts[p];
    g.InverseP = 1.0 / p;
    const double survivesFrom = 1.0 / std::sqrt(static_cast<double>(p));
    const std::size_t firstLiving = FirstLivingClass(p);
    const double diedOut = p * ChangeBounds[0];
    g.DiedOutTo = diedOut >= 1.0 ? RoundedCount(diedOut) : 0;
    if (firstLiving > LastRange) continue;
    const double lower = ChangeBounds[firstLiving - 1];
    const double from = std::max(lower, survivesFrom);
    g.DyingLength = from - lower;
    const auto point = [p, &g](std::size_t i, double ratio) {
      const double x = p * ratio;
      const std::int32_t k = RoundedCount(x);
      // The walk runs in place: it reads no count above the one it forms.
      assert(k <= p);
      g.Ks[i] = k;
      g.Offsets[i] = x - k + 0.5;
    };
    point(0, from);
    for (std::size_t cls = firstLiving; cls <= LastRange; ++cls) point(cls - firstLiving + 1, ChangeBounds[cls]);
  }
  // The first living class falls as counts grow: a few runs of counts share one.
  for (std::int32_t p = 1; p <= MaxPlants; ++p) {
    const std::size_t firstLiving = FirstLivingClass(p);
    if (FRuns.empty() || FRuns.back().FirstLiving != firstLiving) FRuns.push_back(TRun{p, p, firstLiving});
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
#include "assess/BackwardWalkLanes-inl.h"
#undef VANTERRA_LANES_ATTR

template <>
[[maybe_unused]] constexpr std::size_t LanesPerBlock<TLanePair> = 2;

}  // namespace
}  // namespace backward_walk

namespace {

// Moves the distribution of one mesh's plant count on by one period: the
// empty mesh stays empty, every other count spreads over the classes.
template <typename TReal>
void AdvanceOnePeriod(std::vector<TReal>& distribution, const std::array<double, 6>& shares,
                      TNextDistribution<TReal>& next) {
  next.Add(TClassOutcome{1.0}, distribution[0]);
  for (std::size_t p = 1; p < distribution.size(); ++p) {
    const TReal mass = distribution[p];
    if (mass == 0.0) continue;
    for (std::size_t cls = 0; cls < shares.size(); ++cls)
      if (shares[cls] != 0.0) next.Add(ClassOutcome(static_cast<std::int32_t>(p), cls), mass * shares[cls]);
  }
  next.TakeInto(distribution);
}

}  // namespace

namespace {

// The distribution of a mesh's plant count at each period from `plants` on,
// handed to atPeriod(period, distribution) after each.
template <typename TReal, typename TAtPeriod>
void WalkForwards(std::int32_t plants, const std::array<double, 6>& shares, TAtPeriod&& atPeriod) {
  std::vector<TReal> distribution(static_cast<std::size_t>(plants) + 1, 0.0);
  distribution.back() = 1.0;
  TNextDistribution<TReal> next(distribution.size());
  for (int period = 1; period <= Periods; ++period) {
    AdvanceOnePeriod(distribution, shares, next);
    atPeriod(period, distribution);
  }
}

}  // namespace

TExtinctionCurve MeshEmptyCurve(std::int32_t plants, const std::array<double, 6>& shares) {
  TExtinctionCurve curve{};
  if (plants <= 0) {
    curve.fill(1.0);
    return curve;
  }
  WalkForwards<double>(plants, shares, [&](int period, const std::vector<double>& distribution) {
    // The masses are sums of many rounded products: keep the result a probability.
    curve[period] = std::clamp(distribution[0], 0.0, 1.0);
  });
  return curve;
}

TExtinctionCurve MeshExpectedPlants(std::int32_t plants, const std::array<double, 6>& shares) {
  TExtinctionCurve curve{};
  if (plants <= 0) return curve;
  curve[0] = plants;
  // In extended precision: the masses' running sums lose about 1e-16 of the
  // whole mass, which times counts in the thousands is more than a small
  // expectation can bear.
  WalkForwards<long double>(plants, shares, [&](int period, const std::vector<long double>& distribution) {
    long double expected = 0;
    for (std::size_t p = 1; p < distribution.size(); ++p) expected += static_cast<long double>(p) * distribution[p];
    curve[period] = static_cast<double>(expected);
  });
  return curve;
}

TClassWalk ClassWalk(const std::array<double, 6>& shares, int plantPeriods) {
  return backward_walk::BackwardWalks<double, 1>({shares}, plantPeriods)[0];
}

TClassCurves ClassEmptyCurves(const std::array<double, 6>& shares) { return ClassWalk(shares, 0).Empty; }

std::array<TClassWalk, CurveLanes> ClassWalks(const std::array<std::array<double, 6>, CurveLanes>& shares,
                                              int plantPeriods) {
#ifdef VANTERRA_VECTOR_STEP
  return backward_walk::WalksInWideVectors(shares, plantPeriods);
#else
  return backward_walk::WalksInBlocks<backward_walk::TLanePair>(shares, plantPeriods);
#endif
}

std::size_t WidestCurveLanes() {
#ifdef VANTERRA_VECTOR_STEP
  return backward_walk::WidestLanesInVectors();
#else
  return backward_walk::LanesPerBlock<backward_walk::TLanePair>;
#endif
}

TLaneWalks WidestClassWalks(const TLaneShares& shares, int plantPeriods) {
#ifdef VANTERRA_VECTOR_STEP
  return backward_walk::WidestWalksInVectors(shares, plantPeriods);
#else
  using backward_walk::TLanePair;
  const std::array<TClassWalk, 2> walks =
      backward_walk::BackwardWalks<TLanePair, 1>({shares[0], shares[1]}, plantPeriods);
  return {walks[0], walks[1]};
#endif
}

void KeepRising(TExtinctionCurve& curve) {
  double highest = 0.0;
  for (double& p : curve) p = highest = std::clamp(std::max(p, highest), 0.0, 1.0);
}

TClassWalk ClassWalkBeyond(const std::array<double, 6>& shares, int periods,
                           const std::function<bool(int period, const TClassValues& empty)>& goOn) {
  TClassWalk walk;
  walk.PlantPeriods = Periods;
  for (std::size_t c = 0; c < ClassPlants.size(); ++c) walk.Plants[c][0] = ClassPlants[c];
  backward_walk::WalkBackwards<double, 1>({shares}, std::max(periods, Periods), Periods,
                                          [&](int period, const auto& empty, const auto& plants) {
                                            if (period <= Periods) {
                                              for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
                                                walk.Empty[c][static_cast<std::size_t>(period)] = empty[0][c];
                                                walk.Plants[c][static_cast<std::size_t>(period)] = plants[0][c];
                                              }
                                            }
                                            return goOn(period, empty[0]);
                                          });
  return walk;
}

TClassValues TOrderedClassEmpty::Next(const TClassValues& empty) {
  TClassValues ordered{};
  for (std::size_t c = 0; c < empty.size(); ++c) {
    FHighest[c] = std::clamp(std::max(empty[c], FHighest[c]), 0.0, 1.0);
    ordered[c] = c > 0 ? std::min(FHighest[c], ordered[c - 1]) : FHighest[c];
  }
  return ordered;
}

double TaxonEmpty(const TClassValues& ordered, std::span<const std::int32_t, 4> classCounts, std::int32_t unknown,
                  const std::array<double, 4>& unknownMix) {
  double extinct = 1.0;
  double unknownEmpty = 0.0;
  double least = 1.0;
  double most = 0.0;
  for (std::size_t c = 0; c < classCounts.size(); ++c) {
    if (classCounts[c] > 0) extinct *= std::pow(ordered[c], classCounts[c]);
    unknownEmpty += unknownMix[c] * ordered[c];
    if (unknownMix[c] > 0) {
      least = std::min(least, ordered[c]);
      most = std::max(most, ordered[c]);
    }
  }
  if (unknown > 0) extinct *= std::pow(std::min(std::max(unknownEmpty, least), most), unknown);
  return extinct;
}

TExtinctionCurve TaxonExtinction(const TClassCurves& empty, std::span<const std::int32_t, 4> classCounts,
                                 std::int32_t unknown, const std::array<double, 4>& unknownMix) {
  TOrderedClassEmpty ordered;
  TExtinctionCurve extinct{};
  for (std::size_t s = 0; s <= Periods; ++s) {
    const TClassValues at = ordered.Next({empty[0][s], empty[1][s], empty[2][s], empty[3][s]});
    if (s > 0) extinct[s] = TaxonEmpty(at, classCounts, unknown, unknownMix);
  }
  KeepRising(extinct);
  return extinct;
}

TExtinctionCurve ExactExtinction(std::span<const std::int32_t, 4> classCounts,
                                 std::span<const std::int64_t, 6> weighedCounts) {
  return TaxonExtinction(ClassEmptyCurves(ClassShares(weighedCounts)), classCounts);
}
