#include "batch/ExactExtinction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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

// The largest count a mesh can hold: counts never grow.
constexpr std::int32_t MaxPlants = ClassPlants.back();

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

// The backward walk: empty[p] = P(a mesh of p plants is empty after the
// periods walked so far). A range class with bounds [lower, upper) gives p
// plants the count round(p * r) for r uniform, so with
//   Integral(x) = the integral of empty[round(y)] dy from y = x to the top
//               = above[k] - empty[k] * (x - k + 1/2),  k = round(x),
// where above[k] = empty[k] + ... + empty[MaxPlants], the class empties the
// mesh with probability (Integral(p * from) - Integral(p * upper)) / (p *
// (upper - lower)) where it survives (r >= from = 1 / sqrt(p)), and surely
// below that. The sums run from the top because the probabilities fall as
// counts grow: a difference of two sums then loses no more than the rounding
// of the values it spans, however small they are.
// The points p * bound and their k depend on the bounds alone, so they are
// worked out once for every count; only the weights depend on the shares.

// Classes 1 .. LastRange draw their ratio from a range; the last one keeps.
constexpr std::size_t LastRange = ChangeBounds.size() - 2;
static_assert(ChangeBounds[LastRange] == 1.0 && ChangeBounds.back() == 1.0, "the last class keeps a mesh as it is");

// One point x at which a count's Integral is read: k = round(x), and x - k + 1/2.
struct TIntegralPoint {
  std::int32_t K = 0;
  double Offset = 0;
};

struct TCountGeometry {
  double InverseP = 0;
  // The first range class whose upper bound lies above 1 / sqrt(p): the
  // classes before it always empty the mesh.
  std::size_t FirstLiving = LastRange + 1;
  // How much of that class's ratio range lies below 1 / sqrt(p).
  double DyingLength = 0;
  std::int32_t DiedOutTo = 0;
  // p * max(1 / sqrt(p), lower bound of FirstLiving), then p times each upper
  // bound from FirstLiving on.
  std::array<TIntegralPoint, LastRange + 1> Points{};
};

class TGeometryTable {
 public:
  TGeometryTable() : FCounts(MaxPlants + 1) {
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
  const TCountGeometry& operator[](std::int32_t p) const { return FCounts[p]; }

  // Calls walk.template operator()<FirstLiving>(first, last) for each run of
  // counts within 1 .. MaxPlants that share a first living class, from the
  // highest counts down.
  template <typename TWalk>
  void ForEachRun(TWalk&& walk) const {
    for (auto run = FRuns.rbegin(); run != FRuns.rend(); ++run)
      WalkRun(walk, *run, std::make_index_sequence<LastRange + 1>{});
  }

 private:
  struct TRun {
    std::int32_t First;
    std::int32_t Last;
    std::size_t FirstLiving;
  };

  // The walk's instance for the run's first living class, 1 .. LastRange + 1.
  template <typename TWalk, std::size_t... Index>
  static void WalkRun(TWalk& walk, const TRun& run, std::index_sequence<Index...> /*classes*/) {
    (void)((run.FirstLiving == Index + 1 && (walk.template operator()<Index + 1>(run.First, run.Last), true)) || ...);
  }

  std::vector<TCountGeometry> FCounts;
  std::vector<TRun> FRuns;
};

const TGeometryTable& Geometry() {
  static const TGeometryTable table;
  return table;
}

// Several walks side by side: their values lie next to each other,
// [count][lane], so that one load of a count's geometry serves every lane,
// and the lanes' operations, the same in the same order for each, run
// together in blocks of lanes: a double for one walk, a pair of doubles (a
// vector every processor the program and the page run on has, or that the
// compiler forms of two) for more. Each lane gives bit for bit what a walk of
// its shares alone gives.
typedef double TLanePair __attribute__((vector_size(2 * sizeof(double))));

template <typename TBlock>
constexpr std::size_t LanesPerBlock = 1;
template <>
constexpr std::size_t LanesPerBlock<TLanePair> = 2;

template <typename TBlock, std::size_t Blocks>
struct TLaneLayout {
  static constexpr std::size_t Lanes = Blocks * LanesPerBlock<TBlock>;
  using TBlocks = std::array<TBlock, Blocks>;
  static_assert(sizeof(TBlocks) == Lanes * sizeof(double), "blocks hold the lanes' doubles and nothing else");

  static TBlocks FromLanes(const std::array<double, Lanes>& lanes) {
    TBlocks blocks;
    std::memcpy(&blocks, lanes.data(), sizeof blocks);
    return blocks;
  }
  static std::array<double, Lanes> ToLanes(const TBlock* blocks) {
    std::array<double, Lanes> lanes;
    std::memcpy(lanes.data(), blocks, sizeof lanes);
    return lanes;
  }
  // Where the blocks of count p begin.
  static std::size_t At(std::int32_t p) { return static_cast<std::size_t>(p) * Blocks; }
};

// One period of the backward walk for the shares of each lane.
template <typename TBlock, std::size_t Blocks>
class TBackwardPeriod {
 public:
  using TLayout = TLaneLayout<TBlock, Blocks>;
  using TBlocks = typename TLayout::TBlocks;
  static constexpr std::size_t Lanes = TLayout::Lanes;

  explicit TBackwardPeriod(const std::array<std::array<double, 6>, Lanes>& shares) {
    using TLaneValues = std::array<double, Lanes>;
    TLaneValues diedOut{};
    TLaneValues kept{};
    std::array<TLaneValues, LastRange + 2> alwaysEmptied{};
    std::array<TLaneValues, LastRange + 2> dyingDensity{};
    std::array<std::array<TLaneValues, LastRange + 1>, LastRange + 1> pointWeights{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      const std::array<double, 6>& s = shares[lane];
      diedOut[lane] = s[0];
      kept[lane] = s.back();
      std::array<double, LastRange + 2> density{};  // share per unit of ratio
      for (std::size_t cls = 1; cls <= LastRange; ++cls)
        density[cls] = s[cls] / (ChangeBounds[cls] - ChangeBounds[cls - 1]);
      for (std::size_t first = 1; first <= LastRange + 1; ++first) {
        for (std::size_t cls = 1; cls < first; ++cls) alwaysEmptied[first][lane] += s[cls];
        dyingDensity[first][lane] = density[first];
        if (first > LastRange) continue;
        // Each Integral point ends one class and starts the next.
        pointWeights[first][0][lane] = density[first];
        for (std::size_t cls = first; cls <= LastRange; ++cls)
          pointWeights[first][cls - first + 1][lane] = density[cls + 1] - density[cls];
      }
    }
    FDiedOut = TLayout::FromLanes(diedOut);
    FKept = TLayout::FromLanes(kept);
    for (std::size_t first = 1; first <= LastRange + 1; ++first) {
      FAlwaysEmptied[first] = TLayout::FromLanes(alwaysEmptied[first]);
      FDyingDensity[first] = TLayout::FromLanes(dyingDensity[first]);
      if (first > LastRange) continue;
      for (std::size_t i = 0; i <= LastRange + 1 - first; ++i)
        FPointWeights[first][i] = TLayout::FromLanes(pointWeights[first][i]);
    }
  }

  // P(a mesh of p plants is empty after one period more) in each lane, from
  // the old values and their running sums, into next at p. REQUIRES:
  // FirstLiving == geometry[p].FirstLiving.
  template <std::size_t FirstLiving>
  void EmptyNext(std::int32_t p, const TCountGeometry& g, const TBlock* old, const TBlock* oldAbove,
                 TBlock* next) const {
    const TBlock* diedOutTo = old + TLayout::At(g.DiedOutTo);
    const TBlock* kept = old + TLayout::At(p);
    TBlocks sum;
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b)
      sum[b] = FDiedOut[b] * diedOutTo[b] + FKept[b] * kept[b] + FAlwaysEmptied[FirstLiving][b] +
               FDyingDensity[FirstLiving][b] * g.DyingLength;
    if constexpr (FirstLiving <= LastRange) {
      TBlocks reached{};
#pragma GCC unroll 8
      for (std::size_t i = 0; i <= LastRange + 1 - FirstLiving; ++i) {
        const TIntegralPoint& x = g.Points[i];
        const TBlock* empty = old + TLayout::At(x.K);
        const TBlock* above = oldAbove + TLayout::At(x.K);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b)
          reached[b] += FPointWeights[FirstLiving][i][b] * (above[b] - empty[b] * x.Offset);
      }
#pragma GCC unroll 4
      for (std::size_t b = 0; b < Blocks; ++b) sum[b] += reached[b] * g.InverseP;
    }
    std::copy(sum.begin(), sum.end(), next + TLayout::At(p));
  }

  // EmptyNext in the first period, where only a mesh of no plants was empty
  // and no surviving ratio leads there (p * ratio >= 1): the old values it
  // reads are 0 but where the died-out class leaves no plant, so it adds up
  // to the died-out share there, the classes that always empty the mesh and
  // the dying part of the first living one, the same sums bit for bit.
  template <std::size_t FirstLiving>
  void EmptyFirst(std::int32_t p, const TCountGeometry& g, TBlock* next) const {
    TBlock* value = next + TLayout::At(p);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b)
      value[b] = ((g.DiedOutTo == 0 ? FDiedOut[b] : TBlock{}) + FAlwaysEmptied[FirstLiving][b]) +
                 FDyingDensity[FirstLiving][b] * g.DyingLength;
  }

 private:
  TBlocks FDiedOut{};
  TBlocks FKept{};
  std::array<TBlocks, LastRange + 2> FAlwaysEmptied{};
  std::array<TBlocks, LastRange + 2> FDyingDensity{};
  std::array<std::array<TBlocks, LastRange + 1>, LastRange + 1> FPointWeights{};
};

// The backward walks of the shares of each lane at once.
template <typename TBlock, std::size_t Blocks>
auto BackwardWalks(const std::array<std::array<double, 6>, TLaneLayout<TBlock, Blocks>::Lanes>& shares) {
  using TLayout = TLaneLayout<TBlock, Blocks>;
  const TGeometryTable& geometry = Geometry();
  const TBackwardPeriod<TBlock, Blocks> step(shares);

  // Two generations of the empty probabilities and their sums from the top.
  // The first period reads neither, so only the empty count's certainty is
  // set before it; every other value is written before it is read.
  constexpr std::size_t Size = (MaxPlants + 1) * Blocks;
  const std::unique_ptr<TBlock[]> buffers(new TBlock[4 * Size]);
  TBlock* old = buffers.get();
  TBlock* oldAbove = old + Size;
  TBlock* next = oldAbove + Size;
  TBlock* nextAbove = next + Size;
  std::fill(old, old + Blocks, TBlock{} + 1.0);
  std::fill(next, next + Blocks, TBlock{} + 1.0);

  // The new values of the counts from the top down, each added to the sum
  // above it as it comes. The sum stays in registers from one count to the
  // next: read back from memory, its chain of additions would wait on every
  // store.
  using TBlocks = typename TLayout::TBlocks;
  const auto walkDown = [&](auto emptyAt) {
    TBlocks sumAbove{};
    geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) {
      TBlocks sum = sumAbove;
      for (std::int32_t p = last; p >= first; --p) {
        const TBlock* value = next + TLayout::At(p);
        emptyAt.template operator()<FirstLiving>(p);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) sum[b] += value[b];
        std::copy(sum.begin(), sum.end(), nextAbove + TLayout::At(p));
      }
      sumAbove = sum;
    });
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) nextAbove[b] = sumAbove[b] + next[b];
  };

  std::array<TClassCurves, TLayout::Lanes> curves{};
  for (int period = 1; period <= Periods; ++period) {
    if (period == 1) {
      walkDown([&]<std::size_t FirstLiving>(std::int32_t p) {
        step.template EmptyFirst<FirstLiving>(p, geometry[p], next);
      });
    } else if (period < Periods) {
      walkDown([&]<std::size_t FirstLiving>(std::int32_t p) {
        step.template EmptyNext<FirstLiving>(p, geometry[p], old, oldAbove, next);
      });
    } else {
      // The last period is needed only at the starting counts.
      for (std::int32_t p : ClassPlants) {
        geometry.ForEachRun([&]<std::size_t FirstLiving>(std::int32_t first, std::int32_t last) {
          if (first <= p && p <= last) step.template EmptyNext<FirstLiving>(p, geometry[p], old, oldAbove, next);
        });
      }
    }
    // The values are sums of many rounded products: keep each a probability.
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const auto lanes = TLayout::ToLanes(next + TLayout::At(ClassPlants[c]));
      for (std::size_t lane = 0; lane < TLayout::Lanes; ++lane)
        curves[lane][c][static_cast<std::size_t>(period)] = std::clamp(lanes[lane], 0.0, 1.0);
    }
    std::swap(old, next);
    std::swap(oldAbove, nextAbove);
  }
  return curves;
}

}  // namespace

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

TClassCurves ClassEmptyCurves(const std::array<double, 6>& shares) { return BackwardWalks<double, 1>({shares})[0]; }

std::array<TClassCurves, CurveLanes> ClassEmptyCurves(const std::array<std::array<double, 6>, CurveLanes>& shares) {
  return BackwardWalks<TLanePair, CurveLanes / 2>(shares);
}

TExtinctionCurve TaxonExtinction(const TClassCurves& empty, std::span<const std::int32_t, 4> classCounts,
                                 std::int32_t unknown, const std::array<double, 4>& unknownMix) {
  TExtinctionCurve extinct{};
  extinct.fill(1.0);
  extinct[0] = 0.0;
  for (int s = 1; s <= Periods; ++s) {
    double unknownEmpty = 0.0;
    for (std::size_t c = 0; c < classCounts.size(); ++c) {
      if (classCounts[c] > 0) extinct[s] *= std::pow(empty[c][s], classCounts[c]);
      unknownEmpty += unknownMix[c] * empty[c][s];
    }
    if (unknown > 0) extinct[s] *= std::pow(unknownEmpty, unknown);
  }
  return extinct;
}

TExtinctionCurve ExactExtinction(std::span<const std::int32_t, 4> classCounts,
                                 std::span<const std::int64_t, 6> weighedCounts) {
  return TaxonExtinction(ClassEmptyCurves(ClassShares(weighedCounts)), classCounts);
}
