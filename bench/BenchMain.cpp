// Runs the benchmarks under an offscreen application and ends with the speed
// ratios, each from this one run (the best repetition of each benchmark), all
// per mesh-step: a whole Calculate over the model's runs alone, the largest
// population over the reference one, then over the bare random source: the
// block path, the wide step on 256-bit vectors, a whole Calculate, the period
// step at 10,000 and 100 times the meshes, and last at the reference size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Remembers items per second of every benchmark: the best of its repetitions,
// since other load on the machine only ever slows a repetition down.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ItemsPerSecond;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
      double& best =
          ItemsPerSecond[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)];
      best = std::max(best, items->second.value);
    }
  }

  // How many times longer a mesh-step takes in `slow` than in `fast`; 0 if either is missing.
  double Ratio(const std::string& slow, const std::string& fast) const {
    const auto s = ItemsPerSecond.find(slow);
    const auto f = ItemsPerSecond.find(fast);
    if (s == ItemsPerSecond.end() || f == ItemsPerSecond.end() || s->second <= 0) return 0;
    return f->second / s->second;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // The targets' ratios come last, the reference one at the very end.
  std::printf("calculate/model ratio: %.2f\n", reporter.Ratio("BM_Calculate", "BM_PopulationStep/1"));
  std::printf("10000x/reference ratio: %.2f\n", reporter.Ratio("BM_PopulationStep/10000", "BM_PopulationStep/1"));
  std::printf("block path step/chain ratio: %.2f\n", reporter.Ratio("BM_PopulationStepInBlocks", "BM_RandomChain"));
  std::printf("AVX2 step/chain ratio: %.2f\n", reporter.Ratio("BM_PopulationStepOnAvx2", "BM_RandomChain"));
  std::printf("calculate/chain ratio: %.2f\n", reporter.Ratio("BM_Calculate", "BM_RandomChain"));
  std::printf("10000x step/chain ratio: %.2f\n", reporter.Ratio("BM_PopulationStep/10000", "BM_RandomChain"));
  std::printf("100x step/chain ratio: %.2f\n", reporter.Ratio("BM_PopulationStep/100", "BM_RandomChain"));
  std::printf("step/chain ratio: %.2f\n", reporter.Ratio("BM_PopulationStep/1", "BM_RandomChain"));
  // One exact curve walked forwards from each starting count over the backward
  // walk; one curve alone over one of the curves walked side by side in lanes;
  // and 1,000 Dirichlet draws over one curve alone.
  std::printf("forward/backward curve ratio: %.2f\n", reporter.Ratio("BM_ForwardCurve", "BM_ExactCurve"));
  std::printf("curve alone/in lanes ratio: %.2f\n", reporter.Ratio("BM_ExactCurve", "BM_ExactCurvesInLanes/0"));
  // The taxon's draws in the widest walk over the same in walks of four.
  std::printf("uncertain taxon widest/four lanes ratio: %.2f\n",
              reporter.Ratio("BM_UncertainTaxon", "BM_UncertainTaxonFourLanes"));
  std::printf("widest curves/four in lanes ratio: %.2f\n",
              reporter.Ratio("BM_WidestCurvesInLanes/0", "BM_ExactCurvesInLanes/0"));
  std::printf("uncertain taxon/curve ratio: %.2f\n", reporter.Ratio("BM_UncertainTaxon", "BM_ExactCurve"));
  // The taxon with the reductions and the time to extinction over the
  // probabilities' bounds alone.
  std::printf("uncertain taxon/extinction only ratio: %.2f\n",
              reporter.Ratio("BM_UncertainTaxon", "BM_UncertainTaxonExtinctionOnly"));
  // The reader's time on one field of 20 MB over its time on one of 5 MB
  // (4 where it is linear in the field, 16 where it is quadratic).
  std::printf("20 MB/5 MB field read time ratio: %.2f\n",
              4 * reporter.Ratio("BM_ReadLongField/20", "BM_ReadLongField/5"));
  return 0;
}
