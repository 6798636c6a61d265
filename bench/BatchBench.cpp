// The exact extinction probabilities of one taxon, as vanterra-batch computes
// them for every row.
#include <benchmark/benchmark.h>

#include "assess/ExactExtinction.h"
#include "assess/Listing.h"
#include "assess/SurveyQuantities.h"
#include "assess/Uncertainty.h"
#include "bench/BenchInputs.h"
#include "model/uPopulation.h"

namespace {

// One exact curve from given shares: the inner loop of an uncertain assessment.
void BM_ExactCurve(benchmark::State& state) {
  const std::array<double, 6> shares = ClassShares(ReferenceChanges);
  for (auto _ : state) benchmark::DoNotOptimize(TaxonExtinction(ClassEmptyCurves(shares), ReferenceAbundance));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExactCurve)->Unit(benchmark::kMicrosecond);

// CurveLanes curves of the same shares walked side by side, with the
// expected plants for the first Arg periods; items are curves.
void BM_ExactCurvesInLanes(benchmark::State& state) {
  std::array<std::array<double, 6>, CurveLanes> shares{};
  shares.fill(ClassShares(ReferenceChanges));
  const auto plantPeriods = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ClassWalks(shares, plantPeriods));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(CurveLanes));
}
BENCHMARK(BM_ExactCurvesInLanes)->Arg(0)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

// As many curves as the widest walk takes, side by side; items are curves.
void BM_WidestCurvesInLanes(benchmark::State& state) {
  TLaneShares shares{};
  shares.fill(ClassShares(ReferenceChanges));
  const auto plantPeriods = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(WidestClassWalks(shares, plantPeriods));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(WidestCurveLanes()));
}
BENCHMARK(BM_WidestCurvesInLanes)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same curve walked forwards from each starting count.
void BM_ForwardCurve(benchmark::State& state) {
  const std::array<double, 6> shares = ClassShares(ReferenceChanges);
  for (auto _ : state) {
    TExtinctionCurve extinct{};
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const TExtinctionCurve mesh = MeshEmptyCurve(ClassPlants[c], shares);
      for (int s = 0; s <= Periods; ++s) extinct[s] += mesh[s];
    }
    benchmark::DoNotOptimize(extinct);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForwardCurve)->Unit(benchmark::kMicrosecond);

// The exact part of one taxon's assessment: the best estimate walked on to
// 1,000 years for the time to extinction, and the bounds from 1,000
// Dirichlet draws, each an exact curve with the expected plants as far as the
// criteria's reductions look (10 years without a generation length); the
// draws walked in the widest walk, or CurveLanes at a time (FourLanes).
void UncertainTaxon(benchmark::State& state, std::size_t drawLanes) {
  const TMeshes meshes{ReferenceAbundance, 0};
  const std::vector<double> horizons = ReductionHorizons(std::nullopt);
  HoldDrawLanes(drawLanes);
  for (auto _ : state) {
    const TBestWalk best = WalkBestEstimate(ClassShares(ReferenceChanges), meshes);
    benchmark::DoNotOptimize(UncertainExtinction(best.Walk, meshes, ReferenceChanges, 1000, horizons));
  }
  HoldDrawLanes(0);
  state.SetItemsProcessed(state.iterations());
}
void BM_UncertainTaxon(benchmark::State& state) { UncertainTaxon(state, 0); }
BENCHMARK(BM_UncertainTaxon)->Unit(benchmark::kMillisecond);
void BM_UncertainTaxonFourLanes(benchmark::State& state) { UncertainTaxon(state, CurveLanes); }
BENCHMARK(BM_UncertainTaxonFourLanes)->Unit(benchmark::kMillisecond);

// The same before the reductions and the time to extinction: the bounds of
// the probabilities alone.
void BM_UncertainTaxonExtinctionOnly(benchmark::State& state) {
  const TMeshes meshes{ReferenceAbundance, 0};
  for (auto _ : state) {
    const TClassWalk point = ClassWalk(ClassShares(ReferenceChanges), 0);
    benchmark::DoNotOptimize(UncertainExtinction(point, meshes, ReferenceChanges, 1000));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UncertainTaxonExtinctionOnly)->Unit(benchmark::kMillisecond);

}  // namespace
