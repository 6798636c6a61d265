// Speed of the model: the bare random source and whole runs of the run loop
// (CalculateBench.cpp times a whole Calculate through the window). Every
// benchmark counts mesh-steps (changes of a mesh with plants) as its items, so
// items_per_second compares directly.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "bench/BenchInputs.h"
#include "model/uSimulation.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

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
void RunPopulation(benchmark::State& state, std::int32_t scale) {
  const auto abundance = ScaledAbundance(scale);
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

void BM_PopulationStep(benchmark::State& state) { RunPopulation(state, static_cast<std::int32_t>(state.range(0))); }
BENCHMARK(BM_PopulationStep)->Arg(1)->Arg(100)->Arg(10000);

#ifdef VANTERRA_VECTOR_STEP
// The reference runs with the dispatch held to the first instruction set
// that `wanted` accepts; skipped where the processor has none.
void RunHeldTo(benchmark::State& state, const std::function<bool()>& wanted) {
  for (const std::int64_t target : WideStepTargets()) {
    ForceWideStepTarget(target);
    if (!wanted()) continue;
    RunPopulation(state, 1);
    ForceWideStepTarget(0);
    return;
  }
  ForceWideStepTarget(0);
  state.SkipWithError("no such instruction set on this processor");
}

// The wide step on 256-bit vectors.
void BM_PopulationStepOnAvx2(benchmark::State& state) {
  RunHeldTo(state, [] { return std::string(WideStepTargetName()) == "AVX2"; });
}
BENCHMARK(BM_PopulationStepOnAvx2);

// The block path, as on processors without wide vectors.
void BM_PopulationStepInBlocks(benchmark::State& state) {
  RunHeldTo(state, [] { return !WideStepPreferred(); });
}
BENCHMARK(BM_PopulationStepInBlocks);
#endif

}  // namespace
