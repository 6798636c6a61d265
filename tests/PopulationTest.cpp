#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "tests/ParamNames.h"
#include "tests/RandomStates.h"

namespace {

using Abundance = std::array<std::int32_t, 4>;
using Counts = std::array<std::int64_t, 6>;
using Trajectory = TTrajectory;

// One transition (and so one random sequence from its start) and one
// population rebuilt before every run, as every front end runs them.
struct Simulation {
  TTransition transition;
  TPopulation population;
  TRunTally tally;
  Abundance abundance;

  Simulation(const Abundance& a, const Counts& changes) : abundance(a) {
    transition.SetRanges(ChangeBounds);
    transition.SetCounts(changes);
  }

  Trajectory Run() { return SimulateRun(population, transition, abundance, tally); }
};

std::vector<std::int32_t> MeshesOf(const TPopulation& population) {
  return {population.Meshes().begin(), population.Meshes().end()};
}

TEST(Setup, FillsMeshesClassByClass) {
  TPopulation population;
  population.Setup(ClassPlants, Abundance{2, 0, 1, 0});
  EXPECT_EQ(MeshesOf(population), (std::vector<std::int32_t>{3, 3, 316}));
  EXPECT_EQ(population.TotalPlants(), 322);
  EXPECT_TRUE(population.IsReady());
  EXPECT_FALSE(population.IsExtinct());
}

TEST(Setup, NoMeshesIsNotReadyAndExtinct) {
  TPopulation population;
  population.Setup(ClassPlants, Abundance{0, 0, 0, 0});
  EXPECT_TRUE(population.Meshes().empty());
  EXPECT_EQ(population.TotalPlants(), 0);
  EXPECT_FALSE(population.IsReady());
  EXPECT_TRUE(population.IsExtinct());
}

TEST(Setup, NegativeCountsAddNoMeshes) {
  TPopulation population;
  population.Setup(ClassPlants, Abundance{-5, 2, -2147483647 - 1, 1});
  EXPECT_EQ(MeshesOf(population), (std::vector<std::int32_t>{31, 31, 3162}));
  EXPECT_TRUE(population.IsReady());
}

TEST(Setup, ReplacesEveryMesh) {
  TPopulation population;
  population.Setup(ClassPlants, Abundance{0, 0, 0, 3});
  population.Setup(ClassPlants, Abundance{1, 0, 0, 0});
  EXPECT_EQ(MeshesOf(population), (std::vector<std::int32_t>{3}));
}

struct TooLarge {
  const char* name;
  Abundance counts;
  std::string message;
};

void PrintTo(const TooLarge& c, std::ostream* os) { *os << c.name; }

class SetupTooLarge : public ::testing::TestWithParam<TooLarge> {};

// Totals that a 32-bit sum would wrap are refused, and the population is left
// as it was but not ready.
TEST_P(SetupTooLarge, FailsClearlyInsteadOfWrapping) {
  TPopulation population;
  population.Setup(ClassPlants, Abundance{2, 0, 1, 0});
  try {
    population.Setup(ClassPlants, GetParam().counts);
    FAIL() << "expected std::length_error";
  } catch (const std::length_error& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
  EXPECT_FALSE(population.IsReady());
  EXPECT_EQ(population.TotalPlants(), 322);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, SetupTooLarge,
    ::testing::Values(TooLarge{"Meshes", {1073741824, 1073741824, 0, 0}, "メッシュ数の合計が大きすぎます"},
                      TooLarge{"MeshesAtTheLimitPlusOne", {2147483647, 1, 0, 0}, "メッシュ数の合計が大きすぎます"},
                      // 700,000 meshes of 3162 plants: 2,213,400,000 plants.
                      TooLarge{"Plants", {0, 0, 0, 700000}, "個体数の合計が大きすぎます"},
                      TooLarge{"PlantsJustOver", {715827883, 0, 0, 0}, "個体数の合計が大きすぎます"}),
    TByName());

// The largest plant totals are accepted, formed from a few meshes of many
// plants each, so that no memory is held: the limit itself, one below it, and
// the limit reached over two classes.
TEST(Setup, TotalsAtTheLimitAreAccepted) {
  const struct {
    std::array<std::int32_t, 4> plants, counts;
    std::int32_t total;
  } cases[] = {{{2147483647, 0, 0, 0}, {1, 0, 0, 0}, 2147483647},
               {{715827882, 3, 0, 0}, {3, 0, 0, 0}, 2147483646},
               {{1073741823, 1, 0, 0}, {2, 1, 0, 0}, 2147483647}};
  for (const auto& c : cases) {
    TPopulation population;
    population.Setup(c.plants, c.counts);
    EXPECT_TRUE(population.IsReady());
    EXPECT_EQ(population.TotalPlants(), c.total);
  }
}

// The same limit with the program's own classes: 715,827,882 meshes of 3
// plants, 2.9 GB of meshes. Labelled slow (ctest -L slow): the full run has it,
// the quick ctest -L model loop does not.
TEST(Setup, LargestPlantTotalIsAccepted) {
  // 3 * 715827882 = 2147483646 fits; it is the largest total of 3-plant meshes.
  TPopulation population;
  const Abundance largest{715827882, 0, 0, 0};
  if (sizeof(std::size_t) < 8) {
    // Its 2.9 GB of meshes are more than a 32-bit memory (WebAssembly) gives
    // in one block: refused with the message for the user, not cut short.
    EXPECT_THROW(population.Setup(ClassPlants, largest), std::length_error);
    EXPECT_FALSE(population.IsReady());
    return;
  }
  population.Setup(ClassPlants, largest);
  EXPECT_EQ(population.TotalPlants(), 2147483646);
}

TEST(Step, ThreeSmallMeshesAfterAFreshStart) {
  // Meshes 0 and 1 take draws 1 and 2 (class 0); mesh 2 takes draw 3, class 5,
  // and draw 4 for its ratio of 1.0.
  Simulation even({3, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  even.population.Setup(ClassPlants, even.abundance);
  even.population.Step(even.transition);
  EXPECT_EQ(MeshesOf(even.population), (std::vector<std::int32_t>{3, 0, 0})) << "the living mesh first";
  EXPECT_EQ(even.population.LiveMeshes(), 1);
  EXPECT_EQ(even.transition.Random().Seed, StateAfter(0, 4));

  Simulation diedOut({3, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
  diedOut.population.Setup(ClassPlants, diedOut.abundance);
  diedOut.population.Step(diedOut.transition);
  EXPECT_EQ(MeshesOf(diedOut.population), (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_TRUE(diedOut.population.IsExtinct());
  const std::uint32_t afterThreeDraws = diedOut.transition.Random().Seed;
  diedOut.population.Step(diedOut.transition);
  EXPECT_EQ(diedOut.transition.Random().Seed, afterThreeDraws) << "an extinct population draws nothing";
}

// Trajectories after a fresh start, from an independent exact-rational model
// of the same rules (tools/exact_model.py).
struct Golden {
  const char* name;
  Abundance abundance;
  Counts changes;  // with the one extra died-out mesh
  std::vector<Trajectory> runs;
  std::uint32_t seedAfter;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class Trajectories : public ::testing::TestWithParam<Golden> {};

TEST_P(Trajectories, RepeatExactlyAfterAFreshStart) {
  const Golden& g = GetParam();
  Simulation simulation(g.abundance, g.changes);
  for (const Trajectory& expected : g.runs) EXPECT_EQ(simulation.Run(), expected);
  EXPECT_EQ(simulation.transition.Random().Seed, g.seedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    FreshStart, Trajectories,
    ::testing::Values(Golden{"Reference",
                             {100, 50, 30, 20},
                             {7, 10, 20, 30, 50, 100},
                             {{74570, 53623, 41793, 25712, 20029, 11508, 5052, 4643, 1184, 816, 264},
                              {74570, 48046, 38041, 25052, 19082, 11828, 4600, 3083, 2625, 1472, 1296},
                              {74570, 53318, 37328, 25758, 21819, 14599, 6898, 5317, 1483, 729, 433}},
                             225189678u},
                      Golden{"OneLargeMeshEmptyFields",
                             {0, 0, 0, 1},
                             {1, 0, 0, 0, 0, 0},
                             {{3162, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {3162, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                             870078620u},
                      Golden{"SmallMixed",
                             {2, 0, 1, 0},
                             {4, 1, 4, 1, 5, 9},
                             {{322, 316, 22, 0, 0, 0, 0, 0, 0, 0, 0}, {322, 169, 169, 16, 0, 0, 0, 0, 0, 0, 0}},
                             3327160399u}),
    TByName());

TEST(Step, TotalNeverRises) {
  Simulation simulation({100, 50, 30, 20}, {7, 10, 20, 30, 50, 100});
  for (int run = 0; run < 200; ++run) {
    const Trajectory t = simulation.Run();
    for (std::size_t s = 1; s < t.size(); ++s) ASSERT_LE(t[s], t[s - 1]) << "run " << run << ", period " << s;
  }
}

}  // namespace
