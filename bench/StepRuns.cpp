// Runs of the reference survey through the run loop and nothing else, for
// counting the period step's instructions under callgrind
// (tools/step-instructions.sh): no benchmark library and no timer, whose
// instructions valgrind may not know, and the wide step held to one
// instruction set or the block path by name. Prints what it ran on and what
// the runs gave, so that two builds can be seen to agree.
//
// vanterra_step_runs [RUNS [TARGET]]: RUNS runs (1000), TARGET an instruction
// set of the wide step ("AVX2", as WideStepTargetName names them), "blocks"
// for the block path, or nothing for the dispatch's own choice.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchInputs.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

namespace {

// Holds the step to `wanted`; false where this build or processor lacks it.
bool HoldTo(const std::string& wanted) {
  if (wanted.empty()) return true;
#ifdef VANTERRA_VECTOR_STEP
  if (wanted == "blocks") {
    HoldStepTo(TStepPath::Blocks);
    return true;
  }
  for (const std::int64_t target : WideStepTargets()) {
    ForceWideStepTarget(target);
    if (wanted == WideStepTargetName()) {
      HoldStepTo(TStepPath::Wide);
      return true;
    }
  }
  return false;
#else
  return wanted == "blocks";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t runs = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string wanted = argc > 2 ? argv[2] : "";
  if (runs < 0 || !HoldTo(wanted)) {
    std::fprintf(
        stderr,
        "vanterra_step_runs: usage: vanterra_step_runs [RUNS [TARGET|blocks]], TARGET one this processor runs\n");
    return 2;
  }
  TReferenceRuns reference;
  reference.Run(runs);
  const TRunTally& tally = reference.Tally;
#ifdef VANTERRA_VECTOR_STEP
  const std::string path = WideStepPreferred() ? WideStepTargetName() : "blocks";
#else
  const std::string path = "blocks";
#endif
  std::printf("%s: %d runs, %lld mesh-steps, final state %u, extinct runs by period", path.c_str(),
              static_cast<int>(tally.RunCount), static_cast<long long>(tally.MeshSteps),
              static_cast<unsigned>(reference.Transition.Random().Seed));
  for (const std::int32_t extinct : tally.ExtinctCounts) std::printf(" %d", static_cast<int>(extinct));
  std::printf("\n");
  return 0;
}
