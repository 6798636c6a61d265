// One taxon assessed: criterion E's categories and horizons, the Wilson
// interval, safe file names, the class shares and the exact walks of a mesh
// and of each class against the forward walk.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assess/Category.h"
#include "assess/ExactExtinction.h"
#include "assess/Taxon.h"
#include "assess/Uncertainty.h"
#include "model/uPopulation.h"
#include "redlist/Csv.h"
#include "report/AssessmentTable.h"
#ifdef VANTERRA_VECTOR_STEP
#include "model/uTransitionVector.h"
#endif
#include "tests/ParamNames.h"

namespace {

using Shares = std::array<double, 6>;

std::vector<TCsvRecord> ReadAll(const std::string& text) {
  TCsvReader reader(text);
  std::vector<TCsvRecord> records;
  TCsvRecord record;
  while (reader.Next(record)) records.push_back(record);
  return records;
}

struct CategoryCase {
  const char* name;
  TExtinctionCurve probability;
  std::optional<double> generation;
  std::string expected;
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }

class Categories : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(Categories, CriterionE) {
  EXPECT_EQ(CriterionECategory(GetParam().probability, GetParam().generation), GetParam().expected);
}

// Curves as probabilities at years 0, 10, ... 100.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, Categories,
    ::testing::Values(
        CategoryCase{"CrAtTenYears", {0, 0.5, 0.6, 1, 1, 1, 1, 1, 1, 1, 1}, std::nullopt, "CR"},
        CategoryCase{"JustBelowCr", {0, 0.4999, 0.6, 1, 1, 1, 1, 1, 1, 1, 1}, std::nullopt, "EN"},
        // 33 years read between 30 and 40: 36 %, no longer 50 % at 40.
        CategoryCase{"ThreeGenerationsBetweenDecades", {0, 0.1, 0.2, 0.3, 0.5, 1, 1, 1, 1, 1, 1}, 11.0, "EN"},
        CategoryCase{"CrByThreeGenerations", {0, 0.1, 0.2, 0.45, 0.7, 1, 1, 1, 1, 1, 1}, 11.0, "CR"},  // 52.5 %
        CategoryCase{"ThreeGenerationsOnADecade", {0, 0.1, 0.2, 0.5, 0.6, 1, 1, 1, 1, 1, 1}, 10.0, "CR"},
        CategoryCase{"ShortGenerationsUseTenYears", {0, 0.4, 0.6, 1, 1, 1, 1, 1, 1, 1, 1}, 2.0, "EN"},
        CategoryCase{"LimitsStopAt100Years", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5}, 50.0, "CR"},
        CategoryCase{"EnAtTwentyYears", {0, 0.1, 0.2, 0.3, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4}, std::nullopt, "EN"},
        CategoryCase{"FiveGenerationsBetweenDecades",
                     {0, 0, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.3, 0.3, 0.3},
                     7.0,
                     "VU"},  // 15 % at 35 years
        CategoryCase{"EnByFiveGenerations", {0, 0, 0.1, 0.15, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, 7.0, "EN"},  // 22.5 %
        CategoryCase{"Vu", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1}, std::nullopt, "VU"},
        CategoryCase{"Nt", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.001}, std::nullopt, "NT"},
        CategoryCase{"BelowNt", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.000999}, std::nullopt, "-"},
        // Generation lengths whose limits do not fit an int are read at 100 years.
        CategoryCase{"SevenBillionYearGenerations", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5}, 7e9, "CR"},
        CategoryCase{"EightBillionYearGenerations", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5}, 8e9, "CR"},
        CategoryCase{"HugeGenerationsEn", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.3}, 2e14, "EN"}),
    TByName());

TEST(Categories, HorizonsAreTheLongerLimitAtMost100Years) {
  struct Case {
    std::optional<double> generation;
    double cr, en;
  };
  for (const Case& c :
       {Case{std::nullopt, 10, 20}, Case{2.0, 10, 20}, Case{11.0, 33, 55}, Case{25.0, 75, 100}, Case{2e14, 100, 100}}) {
    const THorizons h = THorizons::ForGeneration(c.generation);
    EXPECT_EQ(h.CrYears, c.cr) << c.generation.value_or(0);
    EXPECT_EQ(h.EnYears, c.en) << c.generation.value_or(0);
  }
}

TEST(Wilson, KnownIntervals) {
  const auto none = WilsonInterval(0, 1000);
  EXPECT_EQ(none[0], 0.0) << "an exact 0 of 0 successes, which nothing lies below";
  EXPECT_NEAR(none[1], 0.003827, 1e-6);
  const auto all = WilsonInterval(1000, 1000);
  EXPECT_EQ(all[1], 1.0) << "an exact 1 of n successes in n";
  EXPECT_NEAR(all[0], 1 - 0.003827, 1e-6);
  EXPECT_EQ(WilsonInterval(0, 1)[0], 0.0);
  EXPECT_EQ(WilsonInterval(1, 1)[1], 1.0);
  const auto half = WilsonInterval(50, 100);
  EXPECT_NEAR(half[0], 0.40383, 1e-5);
  EXPECT_NEAR(half[1], 0.59617, 1e-5);
}

TEST(ClassShares, AreWhatTheDrawsRealise) {
  const Shares even = ClassShares(std::array<std::int64_t, 6>{1, 1, 1, 1, 1, 1});
  double total = 0;
  for (double s : even) {
    EXPECT_NEAR(s, 1.0 / 6, 1e-9);
    total += s;
  }
  EXPECT_DOUBLE_EQ(total, 1.0);
  // Cumulative 1, 0, 0, 0.5, 0.5, 1: every draw falls into the died-out class.
  EXPECT_EQ(ClassShares(std::array<std::int64_t, 6>{2, -2, 0, 1, 0, 1}), (Shares{1, 0, 0, 0, 0, 0}));
}

TEST(MeshEmptyCurve, DiedOutAndKeptClasses) {
  const Shares diedOut{1, 0, 0, 0, 0, 0};
  EXPECT_EQ(MeshEmptyCurve(3, diedOut), (TExtinctionCurve{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(MeshEmptyCurve(3162, diedOut), (TExtinctionCurve{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1})) << "3162 -> 3 -> 0";
  EXPECT_EQ(MeshEmptyCurve(3162, Shares{0, 0, 0, 0, 0, 1}), TExtinctionCurve{});
}

TEST(MeshEmptyCurve, StaysAProbability) {
  // Sums of rounded masses once came to 1 + 7e-15 here.
  const TExtinctionCurve curve = MeshEmptyCurve(3162, ClassShares(std::array<std::int64_t, 6>{1, 0, 10, 0, 0, 0}));
  for (int s = 0; s <= Periods; ++s) {
    EXPECT_GE(curve[s], 0.0) << s;
    EXPECT_LE(curve[s], 1.0) << s;
  }
}

TEST(MeshEmptyCurve, TwoPlantsFallingToBetweenHalfAndAll) {
  // Two plants survive from ratio 1/sqrt(2) on and keep 1 plant below 0.75,
  // 2 above; one plant never survives a ratio below 1.
  const TExtinctionCurve curve = MeshEmptyCurve(2, Shares{0, 0, 0, 0, 1, 0});
  const double gone = (1 / std::sqrt(2.0) - 0.5) / 0.5;
  EXPECT_NEAR(curve[1], gone, 1e-12);
  EXPECT_NEAR(curve[2], gone + (0.75 - 1 / std::sqrt(2.0)) / 0.5 + 0.5 * gone, 1e-12);
  const double toOne = (0.75 - 1 / std::sqrt(2.0)) / 0.5;
  EXPECT_NEAR(curve[10], 1 - std::pow(0.5, 10) - std::pow(0.5, 9) * toOne, 1e-12) << "two plants stay with 1/2";
}

// Change counts of the walks' tests: one class alone, the reference survey,
// classes left empty, and counts small and large.
const std::array<std::array<std::int64_t, 6>, 6> WalkSurveys{{{1, 0, 0, 0, 0, 0},
                                                              {7, 10, 20, 30, 50, 100},
                                                              {1, 0, 0, 0, 0, 5},
                                                              {2, 1, 1, 1, 1, 1},
                                                              {1, 0, 1, 6, 2, 1},
                                                              {1, 3, 0, 0, 40, 0}}};

// The forward walk from each starting count, against the backward walk over
// all counts at once: the same chain summed in different orders.
TEST(ClassEmptyCurves, EqualTheForwardWalkOfEachStartingCount) {
  for (const auto& counts : WalkSurveys) {
    const Shares shares = ClassShares(counts);
    const TClassCurves backward = ClassEmptyCurves(shares);
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const TExtinctionCurve forward = MeshEmptyCurve(ClassPlants[c], shares);
      for (int s = 0; s <= Periods; ++s)
        EXPECT_NEAR(backward[c][s], forward[s], 1e-12)
            << "counts " << ::testing::PrintToString(counts) << ", " << ClassPlants[c] << " plants, period " << s;
    }
  }
}

// The expected plants of the backward walk against the forward walk's sum of
// each count times its probability. Relative to the expected plants, since
// they range from thousands down to nearly none: the backward walk forms them
// from sums of the counts below, each within a few roundings of its value.
TEST(ClassWalk, ExpectedPlantsEqualTheForwardWalkOfEachStartingCount) {
  for (const auto& counts : WalkSurveys) {
    const Shares shares = ClassShares(counts);
    const TClassWalk backward = ClassWalk(shares);
    EXPECT_EQ(backward.Empty, ClassEmptyCurves(shares)) << "walking the plants beside leaves the emptiness as it was";
    for (std::size_t c = 0; c < ClassPlants.size(); ++c) {
      const TExtinctionCurve forward = MeshExpectedPlants(ClassPlants[c], shares);
      EXPECT_EQ(backward.Plants[c][0], ClassPlants[c]);
      for (int s = 0; s <= Periods; ++s)
        EXPECT_NEAR(backward.Plants[c][s], forward[s], 1e-12 * forward[s])
            << "counts " << ::testing::PrintToString(counts) << ", " << ClassPlants[c] << " plants, period " << s;
    }
  }
}

TEST(ClassWalk, PlantsWalkedForFewerPeriodsAreTheSameAsFar) {
  const Shares shares = ClassShares(WalkSurveys[1]);
  const TClassWalk full = ClassWalk(shares);
  for (int plantPeriods : {0, 1, 2, 4, 9}) {
    const TClassWalk part = ClassWalk(shares, plantPeriods);
    EXPECT_EQ(part.Empty, full.Empty) << plantPeriods;
    EXPECT_EQ(part.PlantPeriods, plantPeriods);
    for (std::size_t c = 0; c < ClassPlants.size(); ++c)
      for (int s = 0; s <= Periods; ++s)
        EXPECT_EQ(part.Plants[c][s], s <= plantPeriods ? full.Plants[c][s] : 0.0) << plantPeriods << " " << s;
  }
}

TEST(ClassWalk, TwoPlantsFallingToBetweenHalfAndAll) {
  // Two plants keep 1 plant for ratios from 1/sqrt(2) to 0.75, 2 above; one
  // plant never survives a ratio below 1.
  const TExtinctionCurve forward = MeshExpectedPlants(2, Shares{0, 0, 0, 0, 1, 0});
  EXPECT_NEAR(forward[1], ((0.75 - 1 / std::sqrt(2.0)) + 2 * 0.25) / 0.5, 1e-15);
  EXPECT_EQ(MeshExpectedPlants(3162, Shares{1, 0, 0, 0, 0, 0}), (TExtinctionCurve{3162, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
      << "3162 -> 3 -> 0";
}

// Walks side by side in lanes: each lane gives exactly what its shares give
// alone, whichever lane it takes, whatever walks beside it, however far its
// plants are walked, and on every instruction set the dispatch can choose.
TEST(ClassWalk, SideBySideEachLaneEqualsItsWalkAloneExactly) {
  std::vector<Shares> shares;
  shares.reserve(WalkSurveys.size() + 1);
  for (const auto& counts : WalkSurveys) shares.push_back(ClassShares(counts));
  TDrawStream stream(DrawSeed);
  shares.push_back(DirichletShares(stream, WalkSurveys[1]));
  std::vector<std::int64_t> targets{0};  // 0: as the processor chooses
#ifdef VANTERRA_VECTOR_STEP
  for (const std::int64_t target : WideStepTargets()) targets.push_back(target);
#endif
  for (const std::int64_t target : targets) {
#ifdef VANTERRA_VECTOR_STEP
    ForceWideStepTarget(target);
#endif
    for (std::size_t first = 0; first < shares.size(); ++first) {
      const int plantPeriods = static_cast<int>(first % (Periods + 1));
      std::array<Shares, CurveLanes> lanes{};
      for (std::size_t lane = 0; lane < CurveLanes; ++lane) lanes[lane] = shares[(first + lane) % shares.size()];
      const std::array<TClassWalk, CurveLanes> together = ClassWalks(lanes, plantPeriods);
      for (std::size_t lane = 0; lane < CurveLanes; ++lane)
        EXPECT_EQ(together[lane], ClassWalk(lanes[lane], plantPeriods))
            << "shares " << (first + lane) % shares.size() << " in lane " << lane << ", target " << target
            << ", plants for " << plantPeriods << " periods";
      TLaneShares widest{};
      for (std::size_t lane = 0; lane < MostCurveLanes; ++lane) widest[lane] = shares[(first + lane) % shares.size()];
      const TLaneWalks wide = WidestClassWalks(widest, plantPeriods);
      for (std::size_t lane = 0; lane < WidestCurveLanes(); ++lane)
        EXPECT_EQ(wide[lane], ClassWalk(widest[lane], plantPeriods))
            << "shares " << (first + lane) % shares.size() << " in lane " << lane << " of the widest walk, target "
            << target << ", plants for " << plantPeriods << " periods";
    }
  }
#ifdef VANTERRA_VECTOR_STEP
  ForceWideStepTarget(0);
#endif
}

// Walked on past ten periods, the walk is the same as far as ten, and a mesh
// that keeps no plant but by its kept class is emptied each period with the
// rest of the shares: its empty probability after s periods is 1 - kept^s.
TEST(ClassWalkBeyond, ContinuesTheTenPeriodWalk) {
  const Shares shares = ClassShares(WalkSurveys[2]);  // died out 1/6, kept 5/6
  std::vector<TClassValues> each;
  const TClassWalk walk = ClassWalkBeyond(shares, 100, [&](int period, const TClassValues& empty) {
    each.push_back(empty);
    return period < 40;
  });
  EXPECT_EQ(walk, ClassWalk(shares));
  ASSERT_EQ(each.size(), 40u) << "ends where told";
  for (std::size_t i = 0; i < each.size(); ++i) {
    const double s = static_cast<double>(i + 1);
    if (i < Periods) {
      EXPECT_EQ(each[i][0], walk.Empty[0][i + 1]);
    }
    EXPECT_NEAR(each[i][0], 1 - std::pow(shares[5], s), 1e-12) << s;
  }
}

TEST(TaxonExtinction, UnknownMeshesAreAMixtureOfTheClasses) {
  const TClassCurves empty = ClassEmptyCurves(ClassShares(std::array<std::int64_t, 6>{3, 1, 2, 3, 4, 5}));
  const std::array<std::int32_t, 4> known{4, 2, 1, 1};
  const TExtinctionCurve alone = TaxonExtinction(empty, known);
  EXPECT_EQ(TaxonExtinction(empty, known, 0, {0.5, 0.25, 0.125, 0.125}), alone) << "no unknown mesh changes nothing";
  // One unknown mesh that is surely of the first class is one known mesh more.
  const std::array<std::int32_t, 4> oneMore{5, 2, 1, 1};
  const TExtinctionCurve more = TaxonExtinction(empty, oneMore);
  const TExtinctionCurve mixed = TaxonExtinction(empty, known, 1, {1, 0, 0, 0});
  for (int s = 0; s <= Periods; ++s) EXPECT_NEAR(mixed[s], more[s], 1e-15);
  // Half a chance of the first class, half of the last: the mean of the two.
  const std::array<std::int32_t, 4> oneLarge{4, 2, 1, 2};
  const TExtinctionCurve large = TaxonExtinction(empty, oneLarge);
  const TExtinctionCurve half = TaxonExtinction(empty, known, 1, {0.5, 0, 0, 0.5});
  for (int s = 0; s <= Periods; ++s) EXPECT_NEAR(half[s], (more[s] + large[s]) / 2, 1e-15);
}

struct Survey {
  const char* name;
  std::array<std::int32_t, 4> abundance;
  std::array<std::int32_t, 6> changes;
};

void PrintTo(const Survey& s, std::ostream* os) { *os << s.name; }

class ExactAgainstSampled : public ::testing::TestWithParam<Survey> {};

// With n runs a sampled share has standard error sqrt(p (1 - p) / n); it lies
// within 4.5 of them of the exact probability but with a chance below 1e-5 a
// rate (normal approximation), so a failure points at the computation.
TEST_P(ExactAgainstSampled, SampledRatesLieWithinFourAndAHalfStandardErrors) {
  TTaxon taxon;
  taxon.Abundance = GetParam().abundance;
  taxon.Changes = GetParam().changes;
  taxon.Runs = 20000;
  const TAssessment a = AssessTaxon(taxon, false, nullptr);
  for (int s = 0; s <= Periods; ++s) {
    const double exact = a.Exact[s];
    const double sampled = static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount;
    const double error = std::sqrt(exact * (1 - exact) / a.Tally.RunCount);
    EXPECT_LE(std::abs(sampled - exact), 4.5 * error + 1e-12)
        << "year " << 10 * s << ": sampled " << sampled << ", exact " << exact;
  }
}

INSTANTIATE_TEST_SUITE_P(Surveys, ExactAgainstSampled,
                         ::testing::Values(Survey{"SmallDeclining", {2, 1, 0, 0}, {3, 2, 2, 1, 1, 1}},
                                           Survey{"OneLargeMesh", {0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}},
                                           Survey{"Mixed", {5, 3, 1, 0}, {1, 1, 3, 3, 2, 2}},
                                           Survey{"MostlyHalving", {6, 2, 1, 1}, {0, 0, 1, 6, 2, 1}}),
                         TByName());

struct BadRow {
  const char* name;
  std::string row;
  std::string column;
  std::string message;
};

void PrintTo(const BadRow& b, std::ostream* os) { *os << b.name; }

class BadRows : public ::testing::TestWithParam<BadRow> {};

TEST_P(BadRows, NameTheColumnAndTheFault) {
  const auto records = ReadAll("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years\n" + GetParam().row + "\n");
  const TColumns columns = TColumns::FromHeader(records[0].Fields);
  try {
    ReadTaxon(records[1], columns, 100);
    FAIL() << "expected TRowError";
  } catch (const TRowError& e) {
    EXPECT_EQ(e.Column, GetParam().column);
    EXPECT_EQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadRows,
    ::testing::Values(
        BadRow{"Missing", "x,1,,0,0,1,0,0,0,0,0,,", "a2", "missing count"},
        BadRow{"NotANumber", "x,1,2.5,0,0,1,0,0,0,0,0,,", "a2", "not a whole number: \"2.5\""},
        BadRow{"Negative", "x,1,0,0,0,0,0,-3,0,0,0,,", "c3", "negative count: -3"},
        BadRow{"NoMeshes", "x,0,0,0,0,1,0,0,0,0,0,,", "a1-a4", "no meshes"},
        BadRow{"NoChange", "x,1,0,0,0,0,0,0,0,0,0,,", "c1-c6", "no change observed in any mesh"},
        BadRow{"NoRuns", "x,1,0,0,0,1,0,0,0,0,0,0,", "runs", "at least one run is needed"},
        BadRow{"Generation", "x,1,0,0,0,1,0,0,0,0,0,,-2", "generation_years", "not a positive number of years: \"-2\""},
        BadRow{"Hexadecimal", "x,0x10,0,0,0,1,0,0,0,0,0,,", "a1", "not a whole number: \"0x10\""},
        BadRow{"DollarHexadecimal", "x,1,$10,0,0,1,0,0,0,0,0,,", "a2", "not a whole number: \"$10\""},
        BadRow{"XHexadecimal", "x,1,0,x10,0,1,0,0,0,0,0,,", "a3", "not a whole number: \"x10\""},
        BadRow{"TooLarge", "x,1,0,0,0,1,0,0,0,0,0,2147483648,", "runs", "too large a count: 2147483648"},
        BadRow{"SignsTwice", "x,1,0,0,0,1,0,0,0,0,+-1,,", "c6", "not a whole number: \"+-1\""},
        BadRow{"NulInACount", std::string("x,1\0 2,0,0,0,1,0,0,0,0,0,,", 26), "a1", "not a whole number: \"1\\0 2\""},
        BadRow{"ShortRow", "x,1,0", "a3", "missing count"},
        BadRow{"NoName", ",1,0,0,0,1,0,0,0,0,0,,", "taxon", "missing name"}),
    TByName());

TEST(BadRows, TotalsTooLargeAreARowError) {
  TTaxon taxon;
  taxon.Abundance = {0, 0, 0, 700000};
  taxon.Changes = {1, 0, 0, 0, 0, 0};
  taxon.Runs = 1;
  EXPECT_THROW(AssessTaxon(taxon, false, nullptr), TRowError);
}

TEST(AssessmentTable, TodaysColumnsThenTheRowAsReadAndItsHorizons) {
  EXPECT_EQ(AssessmentHeader().substr(0, AssessmentHeader().find(",unknown,")),
            "taxon,initial_plants,runs,mc_000,mc_010,mc_020,mc_030,mc_040,mc_050,mc_060,mc_070,mc_080,mc_090,mc_100,"
            "mc_100_wilson_low,mc_100_wilson_high,exact_000,exact_010,exact_020,exact_030,exact_040,exact_050,"
            "exact_060,exact_070,exact_080,exact_090,exact_100,category,"
            "line,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,generation_years,cr_horizon_years,en_horizon_years");
  TTaxon taxon;
  taxon.Name = "Alpha";
  taxon.Line = 7;
  taxon.Abundance = {3, 1, 0, 0};
  taxon.Changes = {2, 1, 1, 1, 1, 1};
  taxon.Runs = 20;
  const TAssessment a = AssessTaxon(taxon, false, nullptr);
  const auto tail = [&](std::optional<double> generation) {
    taxon.GenerationYears = generation;
    const std::string row = AssessmentRow(taxon, a);
    const std::size_t from = row.find(",7,");
    // The audit columns end after the line, ten counts, the generation length and two horizons.
    std::size_t to = from;
    for (int field = 0; field < 14; ++field) to = row.find(',', to + 1);
    return row.substr(from, to - from);
  };
  EXPECT_EQ(tail(std::nullopt), ",7,3,1,0,0,2,1,1,1,1,1,,10,20");
  EXPECT_EQ(tail(11.0), ",7,3,1,0,0,2,1,1,1,1,1,11,33,55");
  EXPECT_EQ(tail(0.1), ",7,3,1,0,0,2,1,1,1,1,1,0.1,10,20");
  EXPECT_EQ(tail(7e9), ",7,3,1,0,0,2,1,1,1,1,1,7e+09,100,100");
}

TEST(Columns, AreFoundByNameAndRequired) {
  const TColumns columns =
      TColumns::FromHeader({"note", "c6", "c5", "c4", "c3", "c2", "c1", "a4", "a3", "a2", "a1", "taxon"});
  EXPECT_EQ(columns.Taxon, 11);
  EXPECT_EQ(columns.Abundance[0], 10);
  EXPECT_EQ(columns.Runs, -1);
  EXPECT_THROW(TColumns::FromHeader({"taxon", "a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5"}),
               std::invalid_argument);
}

}  // namespace
