// ChangeCounts must give every mesh exactly what ChangeCount gives it and
// leave the random state where ChangeCount would, for every input and state,
// on every path it can take: the wide step on each instruction set this
// processor runs, and the block path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/uPopulation.h"
#include "model/uTransition.h"
#include "tests/Distributions.h"
#include "tests/ParamNames.h"
#include "tests/RandomStates.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif

namespace {

using Meshes = std::vector<std::int32_t>;

// One way of stepping many meshes: the instruction set the dispatch is held
// to (0: the processor's own choice), whether the wide step is called
// directly rather than as ChangeCounts chooses it, and whether ChangeCounts
// is held to the block path.
struct StepPath {
  std::string name;
  std::int64_t target;
  bool wide;
  bool blocks = false;
};

void PrintTo(const StepPath& path, std::ostream* os) { *os << path.name; }

void HoldDispatchTo([[maybe_unused]] std::int64_t target, [[maybe_unused]] bool blocks = false) {
#ifdef VANTERRA_VECTOR_STEP
  ForceWideStepTarget(target);
  HoldStepTo(blocks ? TStepPath::Blocks : TStepPath::AsChosen);
#endif
}

// ChangeCounts as the processor chooses; the wide step on every other
// instruction set; and ChangeCounts held to one where it takes the block
// path, or held to the block path where no instruction set takes it (a build
// for one, as WebAssembly's).
std::vector<StepPath> StepPaths() {
  std::vector<StepPath> paths{{"AsChosen", 0, false}};
#ifdef VANTERRA_VECTOR_STEP
  const std::string chosen = WideStepPreferred() ? WideStepTargetName() : "";
  bool blockPath = !WideStepPreferred();
  for (const std::int64_t target : WideStepTargets()) {
    HoldDispatchTo(target);
    const std::string name = WideStepTargetName();
    if (name != chosen) paths.push_back({"Wide" + name, target, true});
    if (!blockPath && !WideStepPreferred()) {
      paths.push_back({"Blocks", target, false});
      blockPath = true;
    }
  }
  HoldDispatchTo(0);
  if (!blockPath) paths.push_back({"Blocks", 0, false, true});
#endif
  return paths;
}

class ChangeCountsOn : public ::testing::TestWithParam<StepPath> {
 protected:
  void SetUp() override { HoldDispatchTo(GetParam().target, GetParam().blocks); }
  void TearDown() override { HoldDispatchTo(0); }

  void Step(TTransition& transition, std::span<std::int32_t> meshes) const {
#ifdef VANTERRA_VECTOR_STEP
    if (GetParam().wide) return ChangeCountsInWideVectors(transition, meshes);
#endif
    transition.ChangeCounts(meshes);
  }

  // Runs this path and the rules from the same state; false (with a message)
  // on the first difference.
  ::testing::AssertionResult SameAsReference(const Counts& counts, std::uint32_t state, const Meshes& meshes) const {
    TTransition fast = MakeTransition(counts, state);
    TTransition reference = MakeTransition(counts, state);
    if (!fast.IsReady()) return ::testing::AssertionSuccess();
    Meshes changed = meshes;
    Step(fast, changed);
    Meshes expected(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      expected[i] = reference.ChangeCount(meshes[i]);
      if (changed[i] != expected[i])
        return ::testing::AssertionFailure() << "mesh " << i << " of " << meshes[i] << " plants from state " << state
                                             << ": " << changed[i] << ", the rules give " << expected[i];
    }
    if (fast.Random().Seed != reference.Random().Seed)
      return ::testing::AssertionFailure()
             << "the walk ends at " << fast.Random().Seed << ", not " << reference.Random().Seed;
    return GatheredAsReference(MakeTransition(counts, state), meshes, expected, reference.Random().Seed);
  }

  // Where this path steps populations in wide vectors, their period step
  // gives the living meshes of `expected` in order, their plants and the same
  // final state. The block path's period step is ChangeCounts and a plain loop.
  ::testing::AssertionResult GatheredAsReference([[maybe_unused]] TTransition transition,
                                                 [[maybe_unused]] const Meshes& meshes,
                                                 [[maybe_unused]] const Meshes& expected,
                                                 [[maybe_unused]] std::uint32_t finalState) const {
#ifdef VANTERRA_VECTOR_STEP
    if (!GetParam().wide && !WideStepPreferred()) return ::testing::AssertionSuccess();
    Meshes stepped = meshes;
    std::int64_t total = 0;
    const std::size_t living = StepMeshesInWideVectors(transition, stepped, total);
    Meshes expectedLiving;
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(expectedLiving),
                 [](std::int32_t p) { return p > 0; });
    if (living > stepped.size() || !std::all_of(stepped.begin() + static_cast<std::ptrdiff_t>(living), stepped.end(),
                                                [](std::int32_t p) { return p == 0; }))
      return ::testing::AssertionFailure() << "the period step leaves plants behind its " << living << " living meshes";
    stepped.resize(living);
    if (stepped != expectedLiving)
      return ::testing::AssertionFailure() << "the period step's living meshes (" << living
                                           << ") differ from the rules' (" << expectedLiving.size() << ")";
    // The plants are summed as a population's are, which all fit a plant count.
    std::int64_t plantsBefore = 0;
    for (const std::int32_t p : meshes) plantsBefore += p;
    std::int64_t expectedTotal = 0;
    for (const std::int32_t p : expected) expectedTotal += p;
    if (plantsBefore <= std::numeric_limits<std::int32_t>::max() && total != expectedTotal)
      return ::testing::AssertionFailure() << "the period step counts " << total << " plants, not " << expectedTotal;
    if (transition.Random().Seed != finalState)
      return ::testing::AssertionFailure()
             << "the period step's walk ends at " << transition.Random().Seed << ", not " << finalState;
#endif
    return ::testing::AssertionSuccess();
  }

  // States whose ratio draw lies within `spread` of the draw v, for one mesh.
  void ScanRatioDraws(int cls, std::int32_t plants, double v, int spread) const {
    const auto centre = static_cast<std::int64_t>(std::floor(v * 0x1p32));
    for (std::int64_t s = centre - spread; s <= centre + spread; ++s) {
      const auto ratioState = static_cast<std::uint32_t>(s);
      ASSERT_TRUE(SameAsReference(OnlyClass(cls), StateBefore(ratioState, 2), {plants})) << "class " << cls;
    }
  }
};

const Counts Reference{7, 10, 20, 30, 50, 100};

TEST_P(ChangeCountsOn, AgreesWithTheRulesOnRandomInputsAndStates) {
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    Counts counts;
    const bool negatives = trial % 4 == 3;
    for (std::int64_t& c : counts) c = static_cast<std::int64_t>(random() % 60) - (negatives ? 15 : 0);
    if (trial % 7 == 0) counts[random() % 6] = static_cast<std::int64_t>(random() % 2147483647);
    Meshes meshes(1 + random() % 700);  // across block boundaries
    for (std::int32_t& p : meshes) {
      const auto pick = random() % 10;
      p = pick < 7   ? static_cast<std::int32_t>(1 + random() % 3162)
          : pick < 9 ? static_cast<std::int32_t>(1 + random() % 20)
                     : static_cast<std::int32_t>(1 + random() % 2147483647);
    }
    ASSERT_TRUE(SameAsReference(counts, static_cast<std::uint32_t>(random()), meshes)) << "trial " << trial;
  }
}

// The ratio draw at which a class's ratio reaches r.
double DrawFor(std::size_t cls, double r) {
  return (r - ChangeBounds[cls - 1]) / (ChangeBounds[cls] - ChangeBounds[cls - 1]);
}

TEST_P(ChangeCountsOn, SurvivalTestAtItsBoundary) {
  // p * ratio^2 = 1 at ratio = 1 / sqrt(p).
  ScanRatioDraws(4, 2, DrawFor(4, 1 / std::sqrt(2.0)), 3000);
  ScanRatioDraws(4, 3, DrawFor(4, 1 / std::sqrt(3.0)), 3000);
  ScanRatioDraws(3, 10, DrawFor(3, 1 / std::sqrt(10.0)), 3000);
  ScanRatioDraws(2, 3162, DrawFor(2, 1 / std::sqrt(3162.0)), 3000);
  ScanRatioDraws(1, 2147483647, DrawFor(1, 1 / std::sqrt(2147483647.0)), 3000);
}

TEST_P(ChangeCountsOn, RoundingAtAHalf) {
  // p * ratio = k + 0.5 with the survival test passed.
  ScanRatioDraws(4, 3, DrawFor(4, 2.5 / 3), 3000);
  ScanRatioDraws(4, 7, DrawFor(4, 4.5 / 7), 3000);
  ScanRatioDraws(3, 3162, DrawFor(3, 500.5 / 3162), 3000);
  ScanRatioDraws(4, 2147483647, DrawFor(4, 1234567890.5 / 2147483647), 3000);
}

TEST_P(ChangeCountsOn, DiedOutClassAtItsThresholds) {
  Meshes meshes;
  for (std::int32_t p : {1, 999, 1000, 1001, 1499, 1500, 1501, 2499, 2500, 2501, 3162, 2147483647}) meshes.push_back(p);
  ASSERT_TRUE(SameAsReference(OnlyClass(0), 0, meshes));
}

TEST_P(ChangeCountsOn, ClassChoiceAtEveryCumulativeValue) {
  // The last: cumulative values of 1 before the last class, whose thresholds
  // lie past every state, even the largest.
  for (const Counts& counts : {Counts{1, 1, 1, 1, 1, 1}, Reference, Counts{3, 0, 0, 1, 0, 2}, OnlyClass(2)}) {
    const TTransition transition = MakeTransition(counts, 0);
    for (double cumulative : transition.Cumulative()) {
      const auto edge = static_cast<std::int64_t>(std::ceil(cumulative * 0x1p32));
      for (std::int64_t s = edge - 3; s <= edge + 3; ++s) {
        if (s < 0 || s > 0xFFFFFFFF) continue;
        ASSERT_TRUE(SameAsReference(counts, StateBefore(static_cast<std::uint32_t>(s), 1), {3162, 31, 3}));
      }
    }
  }
}

TEST_P(ChangeCountsOn, LargestAndSmallestPlantCountsInEveryClass) {
  for (int cls = 0; cls < 6; ++cls)
    for (std::uint32_t state : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 123456789u})
      ASSERT_TRUE(SameAsReference(OnlyClass(cls), state, {1, 2147483647, 1, 2147483646, 2}));
}

TEST_P(ChangeCountsOn, NonMonotonicCumulativeValues) {
  std::mt19937 random(11);
  for (const Counts& counts :
       {Counts{3, -2, 1, 0, 2, 1}, Counts{-1, 2, 0, 0, 0, 1}, Counts{2, -2, 0, 1, 0, 1}, Counts{0, 5, -3, 4, -1, 1}})
    for (int trial = 0; trial < 200; ++trial) {
      Meshes meshes(50);
      for (std::int32_t& p : meshes) p = static_cast<std::int32_t>(1 + random() % 3162);
      ASSERT_TRUE(SameAsReference(counts, static_cast<std::uint32_t>(random()), meshes));
    }
}

TEST_P(ChangeCountsOn, LastCumulativeValueBelowOne) {
  const Counts counts{-1999999999, 0, 0, 0, 0, 2000000002};
  ASSERT_LT(MakeTransition(counts, 0).Cumulative()[5], 1.0 - 0x1p-32);
  for (std::uint32_t s = 0xFFFFFF00u; s != 0; ++s)  // the largest draws, past the last value
    ASSERT_TRUE(SameAsReference(counts, StateBefore(s, 1), {3162, 5}));
}

TEST_P(ChangeCountsOn, EmptySpanDrawsNothing) {
  TTransition transition = MakeTransition(Reference, 42);
  transition.ChangeCounts({});
  EXPECT_EQ(transition.Random().Seed, 42u);
}

// Meshes of random plant counts, most of the reference sizes.
Meshes RandomMeshes(std::mt19937_64& random, std::size_t count) {
  Meshes meshes(count);
  for (std::int32_t& p : meshes)
    p = random() % 8 != 0 ? static_cast<std::int32_t>(1 + random() % 3162)
                          : static_cast<std::int32_t>(1 + random() % 2147483647);
  return meshes;
}

// Spans that end just before, at and after 64-draw blocks and 1024-mesh chunks.
constexpr std::array<std::size_t, 10> EdgeLengths{1, 31, 32, 33, 63, 64, 65, 1023, 1025, 2100};

TEST_P(ChangeCountsOn, PeriodsInWhichEveryDrawDiesOut) {
  std::mt19937_64 random(3);
  for (const std::size_t length : EdgeLengths)
    for (int trial = 0; trial < 4; ++trial)
      ASSERT_TRUE(SameAsReference(OnlyClass(0), static_cast<std::uint32_t>(random()), RandomMeshes(random, length)))
          << length << " meshes";
}

TEST_P(ChangeCountsOn, LongRunsOfDiedOutDraws) {
  std::mt19937_64 random(5);
  for (const Counts& counts : {Counts{1000000, 1, 1, 1, 1, 1}, Counts{300, 1, 0, 0, 0, 1}, Counts{60, 0, 1, 1, 1, 1}})
    for (const std::size_t length : EdgeLengths)
      ASSERT_TRUE(SameAsReference(counts, static_cast<std::uint32_t>(random()), RandomMeshes(random, length)))
          << length << " meshes";
}

TEST_P(ChangeCountsOn, MeshesWhoseDrawsCrossBlocks) {
  // Hardly any draw dies out, so meshes take two draws each; one died-out
  // draw at `position` moves the meshes after it to odd positions, and one of
  // them takes its class draw last in a block and its ratio draw first in the next.
  const Counts counts{1, 0, 0, 0, 0, 1000000};
  const std::uint64_t diedOutStates =
      static_cast<std::uint64_t>(std::ceil(MakeTransition(counts, 0).Cumulative()[0] * 0x1p32));
  std::mt19937_64 random(9);
  for (unsigned position = 0; position < 200; ++position) {
    const auto diedOut = static_cast<std::uint32_t>(random() % diedOutStates);
    ASSERT_TRUE(SameAsReference(counts, StateBefore(diedOut, position + 1), RandomMeshes(random, 150)))
        << "died-out draw at " << position;
  }
  // No draw can die out: every mesh begins at an even position.
  for (const std::size_t length : EdgeLengths)
    ASSERT_TRUE(SameAsReference(OnlyClass(3), static_cast<std::uint32_t>(random()), RandomMeshes(random, length)));
}

TEST_P(ChangeCountsOn, DiedOutClassOfZeroOrBelow) {
  std::mt19937_64 random(13);
  for (const Counts& counts :
       {Counts{0, 1, 1, 1, 1, 1}, Counts{-5, 3, 4, 5, 6, 7}, Counts{-5, 10, 0, 0, 0, 1}, Counts{-1, 0, 0, 0, 0, 2}})
    for (const std::size_t length : EdgeLengths)
      ASSERT_TRUE(SameAsReference(counts, static_cast<std::uint32_t>(random()), RandomMeshes(random, length)))
          << length << " meshes";
}

TEST_P(ChangeCountsOn, PopulationWithEmptyMeshesBetweenLivingOnes) {
  // Classes without plants between those with plants: their meshes take no
  // draw, and every period the living meshes keep their order.
  const std::array<std::int32_t, 5> plants{3, 0, 1500, 0, 3162};
  const std::array<std::int32_t, 5> meshCounts{40, 7, 30, 5, 20};
  for (const Counts& counts : {Reference, Counts{30, 1, 1, 1, 1, 5}}) {
    TTransition fast = MakeTransition(counts, 0);
    TTransition reference = MakeTransition(counts, 0);
    TPopulation population;
    for (int run = 0; run < 30; ++run) {
      population.Setup(plants, meshCounts);
      Meshes meshes(population.Meshes().begin(), population.Meshes().end());
      std::rotate(meshes.begin() + 60, meshes.begin() + 90, meshes.end());  // the empty ones among the rest
      for (int period = 0; period < 10; ++period) {
        population.Step(fast);
        for (std::int32_t& p : meshes) p = reference.ChangeCount(p);
        Meshes living;
        std::copy_if(meshes.begin(), meshes.end(), std::back_inserter(living), [](std::int32_t p) { return p > 0; });
        const auto stepped = population.Meshes().first(static_cast<std::size_t>(population.LiveMeshes()));
        ASSERT_EQ(Meshes(stepped.begin(), stepped.end()), living) << "run " << run << ", period " << period;
        ASSERT_EQ(fast.Random().Seed, reference.Random().Seed) << "run " << run << ", period " << period;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ChangeCountsOn, ::testing::ValuesIn(StepPaths()), TByName());

#ifdef VANTERRA_VECTOR_STEP
// On x86 from 256-bit vectors on; elsewhere on every vector instruction set,
// WebAssembly's four lanes too (bench/StepUnderNode.cpp times the two there).
TEST(WideStep, ChosenWhereItIsTheQuickerPath) {
  for (const std::int64_t target : WideStepTargets()) {
    ForceWideStepTarget(target);
    const std::string name = WideStepTargetName();
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(WideStepPreferred(), name == "AVX2" || name == "AVX3" || name == "AVX3_DL") << name;
#else
    EXPECT_EQ(WideStepPreferred(), name != "EMU128" && name != "SCALAR") << name;
#endif
  }
  ForceWideStepTarget(0);
}
#endif

}  // namespace
