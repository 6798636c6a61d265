#include "batch/ExactExtinction.h"

#include <algorithm>
#include <cmath>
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

// Adds the next-period distribution of one count's mass: point masses and,
// for the ranges of counts that a uniform ratio reaches evenly, a difference
// array, so that a whole range costs two additions.
class TNextDistribution {
 public:
  explicit TNextDistribution(std::size_t size) : FPoints(size, 0.0), FSteps(size + 1, 0.0) {}

  void AddPoint(std::int32_t count, double mass) { FPoints[count] += mass; }
  void AddRange(std::int32_t first, std::int32_t last, double massEach) {
    FSteps[first] += massEach;
    FSteps[last + 1] -= massEach;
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

// The counts round(p * r) for r in [from, to), each with its share of the
// ratio range, times `density` (mass per unit of ratio).
void SpreadOverRatios(TNextDistribution& next, std::int32_t p, double from, double to, double density) {
  const auto roundedAt = [p](double r) { return static_cast<std::int32_t>(std::floor(p * r + 0.5)); };
  const std::int32_t first = roundedAt(from);
  // The count just below `to`: round(p * to) unless p * to lies exactly on a half.
  std::int32_t last = roundedAt(to);
  if (p * to + 0.5 == std::floor(p * to + 0.5)) --last;
  last = std::max(last, first);
  if (first == last) {
    next.AddPoint(first, (to - from) * density);
    return;
  }
  next.AddPoint(first, ((first + 0.5) / p - from) * density);
  next.AddPoint(last, (to - (last - 0.5) / p) * density);
  if (last - first > 1) next.AddRange(first + 1, last - 1, density / p);
}

}  // namespace

TExtinctionCurve MeshEmptyCurve(std::int32_t plants, const std::array<double, 6>& shares) {
  TExtinctionCurve curve{};
  if (plants <= 0) {
    curve.fill(1.0);
    return curve;
  }
  std::vector<double> distribution(static_cast<std::size_t>(plants) + 1, 0.0);
  distribution[plants] = 1.0;
  TNextDistribution next(distribution.size());
  for (int period = 1; period <= Periods; ++period) {
    next.AddPoint(0, distribution[0]);
    for (std::int32_t p = 1; p <= plants; ++p) {
      const double mass = distribution[p];
      if (mass == 0.0) continue;
      // The died-out class: a thousandth, kept from one plant on.
      const double diedOut = p * ChangeBounds[0];
      next.AddPoint(diedOut >= 1.0 ? static_cast<std::int32_t>(std::floor(diedOut + 0.5)) : 0, mass * shares[0]);
      for (std::size_t j = 1; j < shares.size(); ++j) {
        const double share = mass * shares[j];
        if (share == 0.0) continue;
        const double lower = ChangeBounds[j - 1];
        const double upper = ChangeBounds[j];
        // The count survives from ratio 1 / sqrt(p) on.
        const double survivesFrom = 1.0 / std::sqrt(static_cast<double>(p));
        if (lower == upper) {
          next.AddPoint(lower >= survivesFrom ? static_cast<std::int32_t>(std::floor(p * lower + 0.5)) : 0, share);
          continue;
        }
        const double density = share / (upper - lower);
        const double from = std::clamp(survivesFrom, lower, upper);
        next.AddPoint(0, (from - lower) * density);
        if (from < upper) SpreadOverRatios(next, p, from, upper, density);
      }
    }
    next.TakeInto(distribution);
    // The masses are sums of many rounded products: keep the result a probability.
    curve[period] = std::clamp(distribution[0], 0.0, 1.0);
  }
  return curve;
}

TExtinctionCurve ExactExtinction(std::span<const std::int32_t, 4> classCounts,
                                 std::span<const std::int64_t, 6> weighedCounts) {
  const std::array<double, 6> shares = ClassShares(weighedCounts);
  TExtinctionCurve extinct{};
  extinct.fill(1.0);
  extinct[0] = 0.0;
  for (std::size_t c = 0; c < classCounts.size(); ++c) {
    if (classCounts[c] <= 0) continue;
    const TExtinctionCurve mesh = MeshEmptyCurve(ClassPlants[c], shares);
    for (int s = 1; s <= Periods; ++s) extinct[s] *= std::pow(mesh[s], classCounts[c]);
  }
  return extinct;
}
