// A whole Calculate of 10,000 runs through the window, as a user starts it.
#include <benchmark/benchmark.h>

#include <QString>
#include <array>
#include <memory>

#include "app/VanterraMain.h"
#include "app/WindowFields.h"
#include "bench/BenchInputs.h"
#include "model/uSimulation.h"

namespace {

constexpr int Runs = 10000;

// The mesh-steps of the first `runs` runs after a fresh start: the window
// makes exactly these.
std::int64_t MeshStepsOfFreshRuns(int runs) {
  TReferenceRuns fresh;
  fresh.Run(runs);
  return fresh.Tally.MeshSteps;
}

void BM_Calculate(benchmark::State& state) {
  const std::int64_t meshSteps = MeshStepsOfFreshRuns(Runs);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TMainForm>();
    SetSurvey(*form, ReferenceAbundance, {6, 10, 20, 30, 50, 100}, Runs);
    form->show();
    state.ResumeTiming();

    form->CalcBtnClick();

    state.PauseTiming();
    benchmark::DoNotOptimize(form->CumRunLbl->text());
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * meshSteps);
  state.counters["runs"] = Runs;
}
BENCHMARK(BM_Calculate)->Unit(benchmark::kMillisecond);

}  // namespace
