// What protection would change: the protected mesh's walk against a forward
// walk of its chain and a Monte Carlo of it, no protection and full
// protection, that protection never raises a probability, the paired bounds,
// and the fewest meshes to protect against a search of every choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "assess/ExactExtinction.h"
#include "assess/Protection.h"
#include "assess/SurveyQuantities.h"
#include "assess/Taxon.h"
#include "assess/Uncertainty.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "report/Record.h"

namespace {

// A protected mesh's shares of one period: kept with probability P, else
// changing by the shares.
std::array<double, 6> ProtectedShares(const std::array<double, 6>& shares, double success) {
  std::array<double, 6> mixed{};
  for (std::size_t i = 0; i < shares.size(); ++i) mixed[i] = (1 - success) * shares[i];
  mixed.back() += success;
  return mixed;
}

std::array<double, 6> SharesOf(const std::array<std::int32_t, 6>& changes) {
  return ClassShares(WeighedChanges(changes));
}

struct TSurveyCase {
  TClassMeshes Known;
  std::int32_t Unknown;
  std::array<std::int32_t, 6> Changes;
  TClassMeshes Protected;
};

const std::vector<TSurveyCase>& Surveys() {
  static const std::vector<TSurveyCase> cases{
      {{3, 1, 0, 0}, 0, {4, 2, 1, 1, 1, 2}, {1, 1, 0, 0}}, {{5, 2, 1, 1}, 0, {1, 3, 2, 2, 3, 5}, {2, 0, 1, 1}},
      {{2, 0, 0, 1}, 2, {6, 1, 0, 0, 1, 1}, {0, 0, 0, 1}}, {{10, 4, 3, 2}, 3, {2, 2, 3, 4, 4, 9}, {4, 2, 0, 2}},
      {{1, 1, 1, 1}, 0, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 1}}, {{40, 20, 8, 3}, 0, {9, 6, 8, 6, 6, 20}, {10, 0, 4, 3}},
  };
  return cases;
}

TEST(ProtectedWalk, EqualsAForwardWalkOfTheProtectedChain) {
  // The binomial mixture of the walk against a forward walk of the chain
  // whose every period keeps with P more: two computations of one operator,
  // which differ by the rounding of sums of a few thousand terms.
  for (const TSurveyCase& survey : Surveys())
    for (double success : {0.0, 0.3, 0.5, 0.9, 1.0}) {
      const std::array<double, 6> shares = SharesOf(survey.Changes);
      const TClassWalk walked = ProtectedWalk(ClassWalk(shares), success);
      for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
        const TExtinctionCurve empty = MeshEmptyCurve(ClassPlants[c], ProtectedShares(shares, success));
        const TExtinctionCurve plants = MeshExpectedPlants(ClassPlants[c], ProtectedShares(shares, success));
        for (int s = 0; s <= Periods; ++s) {
          EXPECT_NEAR(walked.Empty[c][s], empty[s], 1e-12) << "class " << c << " P " << success << " period " << s;
          EXPECT_NEAR(walked.Plants[c][s], plants[s], 1e-12 * ClassPlants[c]) << "class " << c << " P " << success;
        }
      }
    }
}

TEST(ProtectionEffect, TheSurveysProbabilityIsTheProductOverItsMeshes) {
  for (const TSurveyCase& survey : Surveys()) {
    if (survey.Unknown > 0) continue;
    const std::array<double, 6> shares = SharesOf(survey.Changes);
    const TMeshes meshes{survey.Known, 0};
    const TProtectionEffect effect(ClassWalk(shares), 0.5, meshes, {}, survey.Known);
    const TExtinctionCurve curve = effect.Extinction(survey.Protected);
    const TExtinctionCurve plants = effect.ExpectedPlants(survey.Protected);
    TExtinctionCurve product{};
    TExtinctionCurve expected{};
    product.fill(1.0);
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const TExtinctionCurve open = MeshEmptyCurve(ClassPlants[c], shares);
      const TExtinctionCurve kept = MeshEmptyCurve(ClassPlants[c], ProtectedShares(shares, 0.5));
      const TExtinctionCurve openPlants = MeshExpectedPlants(ClassPlants[c], shares);
      const TExtinctionCurve keptPlants = MeshExpectedPlants(ClassPlants[c], ProtectedShares(shares, 0.5));
      const std::int32_t unprotected = survey.Known[c] - survey.Protected[c];
      for (int s = 0; s <= Periods; ++s) {
        product[s] *= std::pow(open[s], unprotected) * std::pow(kept[s], survey.Protected[c]);
        expected[s] += unprotected * openPlants[s] + survey.Protected[c] * keptPlants[s];
      }
    }
    product[0] = 0;
    for (int s = 0; s <= Periods; ++s) {
      EXPECT_NEAR(curve[s], product[s], 1e-12) << "period " << s;
      EXPECT_NEAR(plants[s], expected[s], 1e-12 * expected[0]) << "period " << s;
    }
  }
}

// The Monte Carlo of the scenario: each period a protected mesh keeps its
// plants with probability P (a draw of its own stream), else changes by the
// model's own draw. With n runs the rate's standard deviation is at most
// sqrt(p (1 - p) / n); it lies within 4.5 of them (plus 1 / n) of the exact
// value but with a chance below 1e-5 for each survey, so a failure points at
// the model of protection.
TEST(ProtectionEffect, AgreesWithAMonteCarloOfTheScenario) {
  constexpr int runs = 20000;
  constexpr double success = 0.6;
  for (const TSurveyCase& survey : Surveys()) {
    if (survey.Unknown > 0 || survey.Known[3] > 2) continue;
    TTransition transition;
    transition.SetRanges(ChangeBounds);
    transition.SetCounts(WeighedChanges(survey.Changes));
    TDrawStream keeping(DrawSeed);
    int extinct = 0;
    for (int run = 0; run < runs; ++run) {
      std::vector<std::pair<std::int32_t, bool>> meshes;
      for (std::size_t c = 0; c < ClassPlants.size(); ++c)
        for (std::int32_t m = 0; m < survey.Known[c]; ++m) meshes.emplace_back(ClassPlants[c], m < survey.Protected[c]);
      for (int period = 0; period < Periods; ++period)
        for (auto& [plants, isProtected] : meshes)
          if (!(isProtected && keeping.NextUniform() < success)) plants = transition.ChangeCount(plants);
      extinct += std::all_of(meshes.begin(), meshes.end(), [](const auto& mesh) { return mesh.first == 0; });
    }
    const TMeshes meshes{survey.Known, 0};
    const TProtectionEffect effect(ClassWalk(SharesOf(survey.Changes)), success, meshes, {}, survey.Known);
    const double exact = effect.Extinction(survey.Protected)[Periods];
    const double rate = static_cast<double>(extinct) / runs;
    EXPECT_LE(std::abs(rate - exact), 4.5 * std::sqrt(exact * (1 - exact) / runs) + 1.0 / runs)
        << "survey a1 " << survey.Known[0] << ": " << rate << " against " << exact;
  }
}

TEST(ProtectionEffect, NoProtectionIsTheAssessmentBitForBit) {
  // With P = 0 every ratio's log is 0, so the survey's probability is
  // TaxonExtinction's, whatever is protected; so are the paired bounds.
  for (const TSurveyCase& survey : Surveys()) {
    const TMeshes meshes{survey.Known, survey.Unknown};
    const std::array<std::int64_t, 6> weighed = WeighedChanges(survey.Changes);
    const TClassWalk walk = ClassWalk(ClassShares(weighed));
    const TProtectedAssessment p = StartProtection(walk, meshes, survey.Protected, 0.0);
    EXPECT_EQ(p.Exact, BestExtinction(walk.Empty, meshes));
    EXPECT_EQ(p.ExpectedPlants, TaxonExpectedPlants(walk.Plants, meshes, BestUnknownMix(meshes)));
    const std::vector<double> horizons = ReductionHorizons(std::nullopt);
    for (std::int32_t draws : {0, 9}) {
      TPairedReading paired = ProtectedDraws(p, meshes, horizons);
      const TExtinctionBounds bounds = UncertainExtinction(walk, meshes, weighed, draws, horizons, &paired);
      EXPECT_EQ(paired.Bounds.Low, bounds.Low) << draws << " draws";
      EXPECT_EQ(paired.Bounds.High, bounds.High) << draws << " draws";
      for (std::size_t h = 0; h < horizons.size(); ++h) {
        EXPECT_EQ(paired.Bounds.Reductions[h].Low, bounds.Reductions[h].Low);
        EXPECT_EQ(paired.Bounds.Reductions[h].High, bounds.Reductions[h].High);
      }
    }
  }
}

TEST(ProtectionEffect, EveryMeshKeptSurelyNeverDiesOut) {
  for (const TSurveyCase& survey : Surveys()) {
    const TMeshes meshes{survey.Known, 0};
    const TClassWalk walk = ClassWalk(SharesOf(survey.Changes));
    const TProtectedAssessment p = StartProtection(walk, meshes, survey.Known, 1.0);
    EXPECT_EQ(p.Exact, TExtinctionCurve{});
    const double n0 = PopulationNow(meshes).Best;
    for (int s = 0; s <= Periods; ++s) EXPECT_NEAR(p.ExpectedPlants[s], n0, 1e-13 * n0) << "period " << s;
  }
}

// Surveys of random sizes and shares: a mesh more protected, of any class,
// never raises the probability at any period nor lowers the expected plants,
// rounding included.
TEST(ProtectionEffect, MoreProtectionNeverRaisesAProbability) {
  TDrawStream stream(17);
  const auto below = [&](std::int32_t n) { return static_cast<std::int32_t>(stream.NextUniform() * n); };
  for (int trial = 0; trial < 60; ++trial) {
    const TMeshes meshes{{below(30) + 1, below(12), below(6), below(3)}, below(2) * below(5)};
    std::array<std::int64_t, 6> weighed{};
    for (std::int64_t& count : weighed) count = below(8);
    weighed[0] += 1;
    const TClassWalk walk = ClassWalk(DirichletShares(stream, weighed));
    const double success = stream.NextUniform();
    const TProtectionEffect effect(walk, success, meshes, BestUnknownMix(meshes), meshes.Known);
    TClassMeshes protectedMeshes{};
    TExtinctionCurve curve = effect.Extinction(protectedMeshes);
    TExtinctionCurve plants = effect.ExpectedPlants(protectedMeshes);
    for (int more = 0; more < 40; ++more) {
      const auto c = static_cast<std::size_t>(below(4));
      if (protectedMeshes[c] == meshes.Known[c]) continue;
      ++protectedMeshes[c];
      const TExtinctionCurve next = effect.Extinction(protectedMeshes);
      const TExtinctionCurve nextPlants = effect.ExpectedPlants(protectedMeshes);
      for (int s = 0; s <= Periods; ++s) {
        ASSERT_LE(next[s], curve[s]) << "trial " << trial << " class " << c << " period " << s;
        ASSERT_GE(nextPlants[s], plants[s]) << "trial " << trial << " class " << c << " period " << s;
      }
      curve = next;
      plants = nextPlants;
    }
  }
}

// Every choice of meshes more to protect, the fewest in all that lower the
// category, then the lowest P(100 y), then the fewest of the lower classes.
std::optional<std::tuple<std::int32_t, double, TClassMeshes>> BruteForce(const TProtectionEffect& effect,
                                                                         const TSurveyFigures& figures,
                                                                         std::optional<double> generation,
                                                                         const TClassMeshes& now,
                                                                         const TClassMeshes& room, int fromRank) {
  std::optional<std::tuple<std::int32_t, double, TClassMeshes>> best;
  TClassMeshes x{};
  for (x[0] = 0; x[0] <= room[0]; ++x[0])
    for (x[1] = 0; x[1] <= room[1]; ++x[1])
      for (x[2] = 0; x[2] <= room[2]; ++x[2])
        for (x[3] = 0; x[3] <= room[3]; ++x[3]) {
          TClassMeshes all = now;
          for (std::size_t c = 0; c < all.size(); ++c) all[c] += x[c];
          const TProtectedReading r = ReadProtected(effect, figures, generation, all);
          if (r.Rank >= fromRank) continue;
          const std::tuple<std::int32_t, double, TClassMeshes> key{x[0] + x[1] + x[2] + x[3], r.Extinction[Periods], x};
          if (!best || key < *best) best = key;
        }
  return best;
}

struct TSearchCase {
  TClassMeshes Known;
  std::int32_t Unknown;
  std::array<std::int32_t, 6> Changes;
  TClassMeshes Protected;
  std::optional<double> Generation;
  double Success;
};

TEST(FewestMeshes, EqualsASearchOfEveryChoice) {
  const std::vector<TSearchCase> cases{
      {{6, 3, 2, 1}, 0, {5, 3, 2, 1, 1, 2}, {0, 0, 0, 0}, {}, 0.5},
      {{8, 4, 3, 2}, 0, {8, 6, 3, 2, 1, 1}, {1, 0, 0, 0}, {}, 0.7},
      {{12, 6, 4, 3}, 1, {4, 5, 6, 3, 3, 4}, {0, 1, 0, 0}, 12.0, 0.5},
      {{9, 5, 5, 2}, 0, {3, 3, 8, 8, 4, 6}, {0, 0, 0, 0}, 4.0, 0.9},
      {{15, 5, 2, 2}, 0, {6, 2, 2, 2, 2, 8}, {2, 1, 0, 0}, {}, 0.3},
      {{4, 6, 6, 4}, 0, {10, 2, 1, 1, 1, 1}, {0, 0, 0, 0}, 30.0, 0.8},
  };
  int lowered = 0;
  for (const TSearchCase& k : cases) {
    const TMeshes meshes{k.Known, k.Unknown};
    const std::array<std::int64_t, 6> weighed = WeighedChanges(k.Changes);
    const TClassWalk walk = WalkBestEstimate(ClassShares(weighed), meshes).Walk;
    const TSurveyFigures figures = SurveyFigures(meshes, k.Changes, walk);
    const TProtectionEffect effect(walk, k.Success, meshes, BestUnknownMix(meshes), meshes.Known);
    TClassMeshes room{};
    for (std::size_t c = 0; c < room.size(); ++c) room[c] = k.Known[c] - k.Protected[c];
    const int fromRank = ReadProtected(effect, figures, k.Generation, {}).Rank;
    ASSERT_GT(fromRank, 0) << "a case that is listed threatened";
    const TFewestMeshes found = FewestMeshesToProtect(effect, figures, k.Generation, k.Protected, room, fromRank);
    const auto brute = BruteForce(effect, figures, k.Generation, k.Protected, room, fromRank);
    ASSERT_EQ(found.Added.has_value(), brute.has_value()) << found.Note;
    if (!brute) continue;
    ++lowered;
    EXPECT_EQ(found.Total, std::get<0>(*brute));
    EXPECT_EQ(found.Probability100, std::get<1>(*brute));
    EXPECT_EQ(*found.Added, std::get<2>(*brute));
    // Each mesh of the choice is needed: without it the category stays.
    for (std::size_t c = 0; c < room.size(); ++c) {
      if ((*found.Added)[c] == 0) continue;
      TClassMeshes fewer = k.Protected;
      for (std::size_t d = 0; d < room.size(); ++d) fewer[d] += (*found.Added)[d] - (d == c ? 1 : 0);
      EXPECT_GE(ReadProtected(effect, figures, k.Generation, fewer).Rank, fromRank) << "class " << c;
    }
  }
  EXPECT_GE(lowered, 4) << "most cases can be lowered";
}

TEST(FewestMeshes, SaysWhyNoneWillDo) {
  struct TCase {
    TClassMeshes Known;
    std::array<std::int32_t, 6> Changes;
    std::string Note;
  };
  const std::vector<TCase> cases{
      {{1, 0, 0, 0}, {1, 0, 0, 0, 0, 1}, "D: N0 = 3 < 50 holds whatever is protected"},
      {{0, 0, 0, 200}, {0, 0, 0, 0, 0, 5}, "not listed as threatened"},
  };
  for (const TCase& k : cases) {
    const TMeshes meshes{k.Known, 0};
    const TClassWalk walk = WalkBestEstimate(SharesOf(k.Changes), meshes).Walk;
    const TSurveyFigures figures = SurveyFigures(meshes, k.Changes, walk);
    const TProtectionEffect effect(walk, 0.5, meshes, {}, meshes.Known);
    const int fromRank = ReadProtected(effect, figures, {}, {}).Rank;
    const TFewestMeshes found = FewestMeshesToProtect(effect, figures, {}, {}, meshes.Known, fromRank);
    EXPECT_FALSE(found.Added.has_value());
    EXPECT_EQ(found.Note, k.Note);
  }
}

TEST(ProtectionPath, RunsThroughTheChoiceToEveryMesh) {
  const TMeshes meshes{{6, 3, 2, 1}, 0};
  const std::array<std::int32_t, 6> changes{5, 3, 2, 1, 1, 2};
  const TClassWalk walk = WalkBestEstimate(SharesOf(changes), meshes).Walk;
  const TSurveyFigures figures = SurveyFigures(meshes, changes, walk);
  const TProtectionEffect effect(walk, 0.5, meshes, {}, meshes.Known);
  const int fromRank = ReadProtected(effect, figures, {}, {}).Rank;
  const TFewestMeshes found = FewestMeshesToProtect(effect, figures, {}, {}, meshes.Known, fromRank);
  ASSERT_TRUE(found.Added);
  const std::vector<TProtectionStep> path = ProtectionPath(effect, figures, {}, {}, meshes.Known, found.Added);
  ASSERT_EQ(path.size(), 13u);
  EXPECT_EQ(path[static_cast<std::size_t>(found.Total)].Probability100, found.Probability100);
  EXPECT_EQ(path[static_cast<std::size_t>(found.Total)].Category, found.Category);
  for (std::size_t i = 1; i < path.size(); ++i) {
    EXPECT_EQ(path[i].Added, static_cast<std::int32_t>(i));
    EXPECT_LE(path[i].Probability100, path[i - 1].Probability100);
  }
}

TEST(ProtectionRecord, HoldsTheColumnsFigures) {
  TTaxon taxon;
  taxon.Name = "t";
  taxon.Abundance = {6, 3, 2, 1};
  taxon.Changes = {5, 3, 2, 1, 1, 2};
  taxon.Protected = {2, 0, 1, 0};
  taxon.Runs = 20;
  const TAssessment a = AssessTaxon(taxon, false, nullptr, 12, {}, TAttitude::Best, 0.25);
  const nlohmann::json record = nlohmann::json::parse(AssessmentRecord(taxon, a, {"list.csv", "1.2.3", false}));
  const nlohmann::json& p = record["protection"];
  EXPECT_EQ(p["success"], 0.25);
  EXPECT_EQ(p["protected"]["protected_a3"], 1);
  EXPECT_EQ(p["probabilities"][Periods]["exact"].get<double>(), a.Protection.Exact[Periods]);
  EXPECT_EQ(p["probabilities"][Periods]["high"].get<double>(), a.Protection.Bounds.High[Periods]);
  EXPECT_EQ(p["listing"]["red_list_category"], a.Protection.Listing.Category);
  if (a.Protection.Fewest.Added) {
    EXPECT_EQ(p["fewest_meshes"]["total"], a.Protection.Fewest.Total);
    EXPECT_EQ(p["fewest_meshes"]["protect_a1"], (*a.Protection.Fewest.Added)[0]);
  } else {
    EXPECT_TRUE(p["fewest_meshes"]["total"].is_null());
    EXPECT_EQ(p["fewest_meshes"]["note"], a.Protection.Fewest.Note);
  }
  EXPECT_LT(a.Protection.Exact[Periods], a.Exact[Periods]) << "protection lowers the probability";
}

}  // namespace
