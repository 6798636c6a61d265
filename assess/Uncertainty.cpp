#include "assess/Uncertainty.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "assess/SurveyQuantities.h"

std::uint64_t TDrawStream::Next() {
  std::uint64_t z = (FState += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

double TDrawStream::NextUniform() { return (static_cast<double>(Next() >> 11) + 0.5) * 0x1p-53; }

double TDrawStream::NextNormal() {
  if (FHaveSpareNormal) {
    FHaveSpareNormal = false;
    return FSpareNormal;
  }
  double u, v, s;
  do {
    u = 2 * NextUniform() - 1;
    v = 2 * NextUniform() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  const double factor = std::sqrt(-2 * std::log(s) / s);
  FSpareNormal = v * factor;
  FHaveSpareNormal = true;
  return u * factor;
}

double TDrawStream::NextGamma(double shape) {
  assert(shape >= 0);
  if (shape == 0) return 0;
  // Below a shape of 1 the squeeze does not hold: Gamma(a) = Gamma(a + 1) U^(1/a).
  if (shape < 1) return NextGamma(shape + 1) * std::pow(NextUniform(), 1 / shape);
  const double d = shape - 1.0 / 3;
  const double c = 1 / std::sqrt(9 * d);
  for (;;) {
    double x, v;
    do {
      x = NextNormal();
      v = 1 + c * x;
    } while (v <= 0);
    v = v * v * v;
    const double u = NextUniform();
    const double x2 = x * x;
    if (u < 1 - 0.0331 * x2 * x2) return d * v;
    if (std::log(u) < 0.5 * x2 + d * (1 - v + std::log(v))) return d * v;
  }
}

std::array<double, 6> DirichletShares(TDrawStream& stream, std::span<const std::int64_t, 6> weighedCounts) {
  std::array<double, 6> shares{};
  double sum = 0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    shares[i] = stream.NextGamma(static_cast<double>(weighedCounts[i]));
    sum += shares[i];
  }
  for (double& share : shares) share /= sum;
  return shares;
}

double Quantile(std::vector<double>& values, double q) {
  assert(!values.empty() && q >= 0 && q <= 1);
  const double at = static_cast<double>(values.size() - 1) * q;
  const auto below = static_cast<std::size_t>(at);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(below), values.end());
  const double low = values[below];
  if (below + 1 >= values.size()) return low;
  const double high = *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below + 1), values.end());
  return low + (at - static_cast<double>(below)) * (high - low);
}

std::array<double, 4> TMeshes::KnownMix() const {
  double total = 0;
  for (std::int32_t count : Known) total += count;
  assert(total > 0);
  std::array<double, 4> mix{};
  for (std::size_t c = 0; c < mix.size(); ++c) mix[c] = Known[c] / total;
  return mix;
}

std::array<double, 4> BestUnknownMix(const TMeshes& meshes) {
  return meshes.Unknown > 0 ? meshes.KnownMix() : std::array<double, 4>{};
}

TExtinctionCurve BestExtinction(const TClassCurves& empty, const TMeshes& meshes) {
  return TaxonExtinction(empty, meshes.Known, meshes.Unknown, BestUnknownMix(meshes));
}

const TReductionBounds& TExtinctionBounds::ReductionAt(double years) const {
  const auto at = std::find_if(Reductions.begin(), Reductions.end(),
                               [years](const TReductionBounds& r) { return r.Years == years; });
  if (at == Reductions.end()) throw std::logic_error("no reduction bounds at " + std::to_string(years) + " years");
  return *at;
}

namespace {

std::atomic<std::size_t> HeldDrawLanes{0};

// Both rising, so the bounds stay rising.
TExtinctionBounds HoldingBest(TExtinctionBounds bounds, const TExtinctionCurve& best,
                              const TExtinctionCurve& bestPlants) {
  for (int s = 0; s <= Periods; ++s) {
    bounds.Low[s] = std::min(bounds.Low[s], best[s]);
    bounds.High[s] = std::max(bounds.High[s], best[s]);
  }
  for (TReductionBounds& r : bounds.Reductions) {
    const double reduction = ProjectedReduction(bestPlants, r.Years);
    r.Low = std::min(r.Low, reduction);
    r.High = std::max(r.High, reduction);
  }
  return bounds;
}

TWalkEnds AtBothEnds(const TClassWalk& walk, const TMeshes& meshes, std::span<const double> reductionYears) {
  TWalkEnds ends;
  ends.Low = TaxonExtinction(walk.Empty, meshes.Known, meshes.Unknown, UnknownAllHighest);
  ends.High =
      meshes.Unknown > 0 ? TaxonExtinction(walk.Empty, meshes.Known, meshes.Unknown, UnknownAllLowest) : ends.Low;
  if (reductionYears.empty()) return ends;
  const TExtinctionCurve plantsLow = TaxonExpectedPlants(walk.Plants, meshes, UnknownAllHighest);
  const TExtinctionCurve plantsHigh =
      meshes.Unknown > 0 ? TaxonExpectedPlants(walk.Plants, meshes, UnknownAllLowest) : plantsLow;
  for (double years : reductionYears) {
    ends.ReductionLow.push_back(ProjectedReduction(plantsLow, years));
    ends.ReductionHigh.push_back(ProjectedReduction(plantsHigh, years));
  }
  return ends;
}

// The ends of every draw's walk, gathered into the bounds.
class TDrawnEnds {
 public:
  TDrawnEnds(std::int32_t draws, std::size_t horizons) : FReductionLow(horizons), FReductionHigh(horizons) {
    for (int s = 0; s <= Periods; ++s) {
      FLow[s].reserve(draws);
      FHigh[s].reserve(draws);
    }
  }

  void Add(const TWalkEnds& ends) {
    for (int s = 0; s <= Periods; ++s) {
      FLow[s].push_back(ends.Low[s]);
      FHigh[s].push_back(ends.High[s]);
    }
    for (std::size_t h = 0; h < FReductionLow.size(); ++h) {
      FReductionLow[h].push_back(ends.ReductionLow[h]);
      FReductionHigh[h].push_back(ends.ReductionHigh[h]);
    }
  }

  TExtinctionBounds Bounds(std::span<const double> reductionYears, const TExtinctionCurve& best,
                           const TExtinctionCurve& bestPlants) {
    TExtinctionBounds bounds;
    for (int s = 0; s <= Periods; ++s) {
      bounds.Low[s] = Quantile(FLow[s], LowQuantile);
      bounds.High[s] = Quantile(FHigh[s], HighQuantile);
    }
    for (std::size_t h = 0; h < reductionYears.size(); ++h)
      bounds.Reductions.push_back(
          {reductionYears[h], Quantile(FReductionLow[h], LowQuantile), Quantile(FReductionHigh[h], HighQuantile)});
    // Quantiles of rising curves rise but for the rounding of their interpolation.
    KeepRising(bounds.Low);
    KeepRising(bounds.High);
    return HoldingBest(bounds, best, bestPlants);
  }

 private:
  std::array<std::vector<double>, Periods + 1> FLow;
  std::array<std::vector<double>, Periods + 1> FHigh;
  std::vector<std::vector<double>> FReductionLow;
  std::vector<std::vector<double>> FReductionHigh;
};

// The bounds of one walk's ends alone, where no draw is made.
TExtinctionBounds PointBounds(const TWalkEnds& ends, std::span<const double> reductionYears,
                              const TExtinctionCurve& best, const TExtinctionCurve& bestPlants) {
  TExtinctionBounds bounds;
  bounds.Low = ends.Low;
  bounds.High = ends.High;
  for (std::size_t h = 0; h < reductionYears.size(); ++h)
    bounds.Reductions.push_back({reductionYears[h], ends.ReductionLow[h], ends.ReductionHigh[h]});
  return HoldingBest(bounds, best, bestPlants);
}

}  // namespace

void HoldDrawLanes(std::size_t lanes) { HeldDrawLanes.store(lanes, std::memory_order_relaxed); }

TExtinctionBounds UncertainExtinction(const TClassWalk& point, const TMeshes& meshes,
                                      std::span<const std::int64_t, 6> weighedCounts, std::int32_t draws,
                                      std::span<const double> reductionYears, TPairedReading* paired,
                                      const TDrawOptions& options) {
  const TExtinctionCurve best = BestExtinction(point.Empty, meshes);
  const TExtinctionCurve bestPlants =
      reductionYears.empty() ? TExtinctionCurve{} : TaxonExpectedPlants(point.Plants, meshes, BestUnknownMix(meshes));
  const int plantPeriods = PeriodsToRead(reductionYears);
  if (draws <= 0) {
    if (paired != nullptr)
      paired->Bounds = PointBounds(paired->Ends(point), reductionYears, paired->Best, paired->BestPlants);
    return PointBounds(AtBothEnds(point, meshes, reductionYears), reductionYears, best, bestPlants);
  }
  TDrawnEnds drawn(draws, reductionYears.size());
  std::optional<TDrawnEnds> pairedDrawn;
  if (paired != nullptr) pairedDrawn.emplace(draws, reductionYears.size());
  // The draws' curves are walked as many at a time as the widest walk takes
  // (or CurveLanes where held to that); a lane without a draw of its own
  // walks a copy. Each lane is what its walk alone would be, so the bounds
  // are the same whatever the width.
  const bool inFours = HeldDrawLanes.load(std::memory_order_relaxed) == CurveLanes;
  const std::size_t lanes = inFours ? CurveLanes : WidestCurveLanes();
  TDrawStream stream(options.Seed);
  for (std::int32_t d = 0; d < draws; d += static_cast<std::int32_t>(lanes)) {
    const std::size_t inThisWalk = std::min(lanes, static_cast<std::size_t>(draws - d));
    TLaneShares shares{};
    for (std::size_t lane = 0; lane < lanes; ++lane)
      shares[lane] = lane < inThisWalk ? DirichletShares(stream, weighedCounts) : shares[0];
    TLaneWalks walks{};
    if (inFours) {
      const std::array<TClassWalk, CurveLanes> four =
          ClassWalks({shares[0], shares[1], shares[2], shares[3]}, plantPeriods);
      std::copy(four.begin(), four.end(), walks.begin());
    } else {
      walks = WidestClassWalks(shares, plantPeriods);
    }
    for (std::size_t lane = 0; lane < inThisWalk; ++lane) {
      drawn.Add(AtBothEnds(walks[lane], meshes, reductionYears));
      if (paired != nullptr) pairedDrawn->Add(paired->Ends(walks[lane]));
    }
    if (options.AfterEachWalk) options.AfterEachWalk();
  }
  if (paired != nullptr) paired->Bounds = pairedDrawn->Bounds(reductionYears, paired->Best, paired->BestPlants);
  return drawn.Bounds(reductionYears, best, bestPlants);
}
