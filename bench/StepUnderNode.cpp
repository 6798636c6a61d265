// The period step as the page runs it, in WebAssembly under node: the runs of
// a 10,000-run Calculate of the reference survey (the model alone, no chart),
// held to the wide step and to the block path, interleaved, best of seven
// each in processor time (node's, so that other programs on a shared machine
// count for less). Both must give the same tally and final random state. The
// last line is the ratio, wide over plain. Built by the page's build;
// tools/page-bench.sh runs it.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchInputs.h"
#include "model/uSimulation.h"
#include "model/uTransitionVector.h"

namespace {

// The processor time node has taken so far.
EM_JS(double, ProcessorMilliseconds, (), {
  const used = process.cpuUsage();
  return (used.user + used.system) / 1000;
});

struct TTimedRuns {
  double Milliseconds = 0;
  TRunTally Tally;
  std::uint32_t FinalState = 0;
};

TTimedRuns Calculate(std::int32_t runs) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(ReferenceChanges);
  TPopulation population;
  TTimedRuns timed;
  const double start = ProcessorMilliseconds();
  SimulateRuns(population, transition, ReferenceAbundance, runs, timed.Tally, [](const TTrajectory&) {});
  timed.Milliseconds = ProcessorMilliseconds() - start;
  timed.FinalState = transition.Random().Seed;
  return timed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t runs = argc > 1 ? std::atoi(argv[1]) : 10000;
  double wide = 1e300;
  double plain = 1e300;
  for (int repetition = 0; repetition < 7; ++repetition) {
    HoldStepTo(TStepPath::Wide);
    const TTimedRuns w = Calculate(runs);
    HoldStepTo(TStepPath::Blocks);
    const TTimedRuns p = Calculate(runs);
    HoldStepTo(TStepPath::AsChosen);
    if (w.Tally.ExtinctCounts != p.Tally.ExtinctCounts || w.Tally.MeshSteps != p.Tally.MeshSteps ||
        w.FinalState != p.FinalState) {
      std::fprintf(stderr, "step-under-node: the wide and the plain step differ\n");
      return 1;
    }
    wide = std::min(wide, w.Milliseconds);
    plain = std::min(plain, p.Milliseconds);
  }
  std::printf("node, %s: wide step %.1f ms, plain step %.1f ms (%d runs)\n", WideStepTargetName(), wide, plain,
              static_cast<int>(runs));
  std::printf("node wide/plain step ratio: %.2f\n", wide / plain);
  return 0;
}
