// Speed of the model: the bare random source and whole runs of the run loop
// (CalculateBench.cpp times a whole Calculate through the window). Every
// benchmark counts mesh-steps (changes of a mesh with plants) as its items, so
// items_per_second compares directly.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/BenchInputs.h"
#include "model/uSimulation.h"

namespace {

// The floor: two draws of the recurrence per mesh-step, each one used.
void BM_RandomChain(benchmark::State& state) {
  constexpr std::int64_t MeshSteps = 10000;
  TRandomSource random;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < MeshSteps; ++i) {
      benchmark::DoNotOptimize(random.NextUniform());
      benchmark::DoNotOptimize(random.NextUniform());
    }
  }
  state.SetItemsProcessed(state.iterations() * MeshSteps);
}
BENCHMARK(BM_RandomChain);

// Whole runs: set-up and ten periods, the random sequence running on from run to run.
void BM_PopulationStep(benchmark::State& state) {
  const auto abundance = ScaledAbundance(static_cast<std::int32_t>(state.range(0)));
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(ReferenceChanges);
  TPopulation population;
  TRunTally tally;
  for (auto _ : state) benchmark::DoNotOptimize(SimulateRun(population, transition, abundance, tally));
  state.SetItemsProcessed(tally.MeshSteps);
  state.counters["mesh_steps_per_run"] =
      benchmark::Counter(static_cast<double>(tally.MeshSteps) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PopulationStep)->Arg(1)->Arg(100)->Arg(10000);

}  // namespace
