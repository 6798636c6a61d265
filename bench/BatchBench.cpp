// The exact extinction probabilities of one taxon, as vanterra-batch computes
// them for every row.
#include <benchmark/benchmark.h>

#include "batch/ExactExtinction.h"
#include "bench/BenchInputs.h"

namespace {

void BM_ExactTaxon(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ExactExtinction(ReferenceAbundance, ReferenceChanges));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExactTaxon)->Unit(benchmark::kMillisecond);

}  // namespace
