// A whole Calculate of 10,000 runs through the window, as a user starts it.
#include <benchmark/benchmark.h>

#include <QString>
#include <array>
#include <memory>

#include "app/VanterraMain.h"
#include "bench/BenchInputs.h"
#include "model/uSimulation.h"

namespace {

constexpr int Runs = 10000;

// The mesh-steps of the first `runs` runs after a fresh start: the window
// makes exactly these.
std::int64_t MeshStepsOfFreshRuns(int runs) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(ReferenceChanges);
  TPopulation population;
  TRunTally tally;
  SimulateRuns(population, transition, ReferenceAbundance, runs, tally, [](const TTrajectory&) {});
  return tally.MeshSteps;
}

void BM_Calculate(benchmark::State& state) {
  const std::int64_t meshSteps = MeshStepsOfFreshRuns(Runs);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TMainForm>();
    const std::array<QLineEdit*, 10> fields{form->AbundEdit1,  form->AbundEdit2,  form->AbundEdit3,  form->AbundEdit4,
                                            form->ChangeEdit1, form->ChangeEdit2, form->ChangeEdit3, form->ChangeEdit4,
                                            form->ChangeEdit5, form->ChangeEdit6};
    const std::array<int, 10> values{100, 50, 30, 20, 6, 10, 20, 30, 50, 100};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->setText(QString::number(values[i]));
    form->RepEdit->setText(QString::number(Runs));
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
