// The criteria tables at and beside every threshold, their horizons, the
// survey's quantities, the criteria strings, the attitudes and the range rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assess/Criteria.h"
#include "assess/Listing.h"
#include "assess/SurveyQuantities.h"
#include "assess/Taxon.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "report/CurveChart.h"
#include "tests/RecordingCanvas.h"

namespace {

// Inputs that meet nothing: no reduction, no risk, many plants, no decline.
TCriteriaInputs Nothing() {
  TCriteriaInputs in;
  in.Reduction = [](double) { return 0.0; };
  in.Extinction = [](double) { return 0.0; };
  in.Population = 1e6;
  in.LargestSubpopulation = 1e5;
  in.LargestShare = 0.1;
  return in;
}

TCriteriaInputs WithReduction(double reduction) {
  TCriteriaInputs in = Nothing();
  in.Reduction = [reduction](double) { return reduction; };
  return in;
}

TCriteriaInputs WithPopulation(double plants) {
  TCriteriaInputs in = Nothing();
  in.Population = plants;
  return in;
}

// One step below a threshold: the largest double under it.
double Under(double threshold) { return std::nextafter(threshold, 0.0); }

struct TableCase {
  const char* what;
  TCriteriaInputs inputs;
  const char* a3;
  const char* c;
  const char* d;
  const char* e;
};

TEST(CriteriaTables, AtAndBesideEveryThreshold) {
  const auto share = [](double population, double value) {
    TCriteriaInputs in = WithPopulation(population);
    in.DeclinedMeshes = 1;
    in.LargestShare = value;
    return in;
  };
  const auto largest = [](double population, double plants, bool decline) {
    TCriteriaInputs in = WithPopulation(population);
    in.DeclinedMeshes = decline ? 1 : 0;
    in.LargestSubpopulation = plants;
    return in;
  };
  const auto sizeWithC1 = [](double population) {
    TCriteriaInputs in = WithReduction(0.3);  // C1 at CR; A3 at VU
    in.Population = population;
    return in;
  };
  // A reduction of a population small enough for C, which C1 then reads.
  const auto smallWithReduction = [](double reduction) {
    TCriteriaInputs in = WithReduction(reduction);
    in.Population = 100;
    return in;
  };
  const auto extinction = [](double p) {
    TCriteriaInputs in = Nothing();
    in.Extinction = [p](double) { return p; };
    return in;
  };
  const TableCase cases[] = {
      {"nothing met", Nothing(), "-", "-", "-", "-"},
      {"R at 80 %", WithReduction(0.8), "CR", "-", "-", "-"},
      {"R under 80 %", WithReduction(Under(0.8)), "EN", "-", "-", "-"},
      {"R at 50 %", WithReduction(0.5), "EN", "-", "-", "-"},
      {"R under 50 %", WithReduction(Under(0.5)), "VU", "-", "-", "-"},
      {"R at 30 %", WithReduction(0.3), "VU", "-", "-", "-"},
      {"R under 30 %", WithReduction(Under(0.3)), "-", "-", "-", "-"},
      {"N0 49", WithPopulation(49), "-", "-", "CR", "-"},
      {"N0 50", WithPopulation(50), "-", "-", "EN", "-"},
      {"N0 249", WithPopulation(249), "-", "-", "EN", "-"},
      {"N0 250", WithPopulation(250), "-", "-", "VU", "-"},
      {"N0 999", WithPopulation(999), "-", "-", "VU", "-"},
      {"N0 1000", WithPopulation(1000), "-", "-", "-", "-"},
      {"C size 249", sizeWithC1(249), "VU", "CR", "EN", "-"},
      {"C size 250", sizeWithC1(250), "VU", "EN", "VU", "-"},
      {"C size 2499", sizeWithC1(2499), "VU", "EN", "-", "-"},
      {"C size 2500", sizeWithC1(2500), "VU", "VU", "-", "-"},
      {"C size 9999", sizeWithC1(9999), "VU", "VU", "-", "-"},
      {"C size 10000", sizeWithC1(10000), "VU", "-", "-", "-"},
      {"C1 at 25 %", smallWithReduction(0.25), "-", "CR", "EN", "-"},
      {"C1 under 25 %", smallWithReduction(Under(0.25)), "-", "EN", "EN", "-"},
      {"C1 under 20 %", smallWithReduction(Under(0.2)), "-", "VU", "EN", "-"},
      {"C1 under 10 %", smallWithReduction(Under(0.1)), "-", "-", "EN", "-"},
      {"a(ii) at 90 %", share(100, 0.9), "-", "CR", "EN", "-"},
      {"a(ii) under 90 %", share(100, Under(0.9)), "-", "-", "EN", "-"},  // EN asks 95 %, VU 100 %
      {"a(ii) at 95 %", share(1000, 0.95), "-", "EN", "-", "-"},
      {"a(ii) under 95 %", share(1000, Under(0.95)), "-", "-", "-", "-"},
      {"a(ii) at 100 %", share(5000, 1.0), "-", "VU", "-", "-"},
      {"a(ii) under 100 %", share(5000, Under(1.0)), "-", "-", "-", "-"},
      {"a(i) at 50", largest(100, 50, true), "-", "CR", "EN", "-"},
      {"a(i) over 50", largest(100, 51, true), "-", "EN", "EN", "-"},
      {"a(i) at 1000", largest(5000, 1000, true), "-", "VU", "-", "-"},
      {"a(i) over 1000", largest(5000, 1001, true), "-", "-", "-", "-"},
      {"a(i) without a decline", largest(100, 3, false), "-", "-", "EN", "-"},
      {"P at 50 %", extinction(0.5), "-", "-", "-", "CR"},
      {"P under 50 %", extinction(Under(0.5)), "-", "-", "-", "EN"},
      {"P under 20 %", extinction(Under(0.2)), "-", "-", "-", "VU"},
      {"P under 10 %", extinction(Under(0.1)), "-", "-", "-", "-"},
  };
  for (const TableCase& c : cases) {
    const TCriteriaDecisions d = DecideCriteria(c.inputs);
    EXPECT_EQ(d.A3.Category, c.a3) << c.what;
    EXPECT_EQ(d.CategoryC(), c.c) << c.what;
    EXPECT_EQ(d.D.Category, c.d) << c.what;
    EXPECT_EQ(d.E.Category, c.e) << c.what;
  }
}

struct HorizonCase {
  std::optional<double> generation;
  double a3;
  std::array<double, 3> c1;
  std::array<double, 3> e;
};

TEST(CriteriaTables, HorizonsAreTheLongerOfYearsAndGenerationsAtMost100Years) {
  for (const HorizonCase& c :
       {HorizonCase{std::nullopt, 10, {3, 5, 10}, {10, 20, 100}},
        HorizonCase{3.4, 10.2, {3.4, 6.8, 10.2}, {10.2, 20, 100}}, HorizonCase{12.0, 36, {12, 24, 36}, {36, 60, 100}},
        HorizonCase{40.0, 100, {40, 80, 100}, {100, 100, 100}},
        HorizonCase{2e14, 100, {100, 100, 100}, {100, 100, 100}}}) {
    TCriteriaInputs in = Nothing();
    in.GenerationYears = c.generation;
    std::vector<double> asked;
    in.Reduction = [&](double years) {
      asked.push_back(years);
      return 0.0;
    };
    const TCriteriaDecisions d = DecideCriteria(in);
    const std::string g = c.generation ? std::to_string(*c.generation) : "none";
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(*d.A3.Readings[i].Years, c.a3) << g;
      EXPECT_DOUBLE_EQ(*d.C1.Readings[i].Years, c.c1[i]) << g << " C1 " << i;
      EXPECT_DOUBLE_EQ(*d.E.Readings[i].Years, c.e[i]) << g << " E " << i;
      EXPECT_FALSE(d.D.Readings[i].Years) << "D reads the survey as it is";
    }
    // The reductions the draws are asked for are those the criteria read.
    const std::vector<double> horizons = ReductionHorizons(c.generation);
    for (double years : asked) EXPECT_NE(std::find(horizons.begin(), horizons.end(), years), horizons.end()) << g;
  }
}

TEST(CriteriaTables, UsageTextStatesEachThreshold) {
  EXPECT_EQ(CriteriaUsageText(CriterionA3),
            "  A3b      CR  R(10 y or 3 generations) >= 80 %\n"
            "  A3b      EN  R(10 y or 3 generations) >= 50 %\n"
            "  A3b      VU  R(10 y or 3 generations) >= 30 %\n");
  EXPECT_EQ(CriteriaUsageText(CriterionD),
            "  D        CR  N0 < 50\n"
            "  D        EN  N0 < 250\n"
            "  D1       VU  N0 < 1000\n");
}

// The manual page states each table as the usage text does, line for line.
TEST(CriteriaTables, TheManualStatesEveryThreshold) {
  std::ifstream file(VANTERRA_MANUAL_PAGE);
  std::stringstream manual;
  manual << file.rdbuf();
  ASSERT_FALSE(manual.str().empty()) << VANTERRA_MANUAL_PAGE;
  const std::string tables = CriteriaUsageText(CriterionE) + CriteriaUsageText(CriterionA3) +
                             CriteriaUsageText(CriterionCSize) + CriteriaUsageText(CriterionC1) +
                             CriteriaUsageText(CriterionC2ai, "continuing decline, ") +
                             CriteriaUsageText(CriterionC2aii, "continuing decline, ") + CriteriaUsageText(CriterionD);
  std::istringstream lines(tables);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(manual.str().find("\n" + line + "\n"), std::string::npos) << line;
}

// The mend of criterion E: a limit between tenth years is read between them.
// As a justification cites a probability: two significant figures, never
// "100" for one short of certain, with bounds at both ends.
TEST(CitedFigures, ProbabilitiesInTwoSignificantFiguresShortOfCertainNeverReadCertain) {
  const std::pair<double, const char*> cases[] = {
      {0.75, "75"},     {0.075, "7.5"},    {0.00075, "0.075"},  {1e-8, "< 0.001"},
      {0.0, "< 0.001"}, {1.0, "100"},      {0.994, "99"},       {0.995, "99.5"},
      {0.999, "99.9"},  {0.9996, "99.96"}, {0.99998, "99.998"}, {0.9999999, "> 99.999"},
  };
  for (const auto& [fraction, cited] : cases) EXPECT_EQ(CitedProbability(fraction), cited) << fraction;
}

TEST(CriterionE, LimitsBetweenTenthYearsAreReadByLinearInterpolation) {
  // P(10 y) = 10.9 %, P(20 y) = 68.6 %: a generation of 3.34 years puts the CR
  // limit at 10.02 years, where P is 11 %, not at 20 years.
  const TExtinctionCurve curve{0, 0.109, 0.686, 0.9, 1, 1, 1, 1, 1, 1, 1};
  for (double generation : {3.33, 3.34}) {
    const TCriterionEDecision d = DecideCriterionE(curve, generation);
    EXPECT_EQ(d.Category, "EN") << generation;
    EXPECT_EQ(d.Text(), "P(20 y) = 68.6 % ≥ 20 %");
  }
  EXPECT_NEAR(DecideCriterionE(curve, 3.34).Iucn.Readings[0].Quantity, 0.109 + 0.002 * (0.686 - 0.109), 1e-15);
  const TExtinctionCurve justCr{0, 0.5, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(DecideCriterionE(justCr, 3.34).Text(), "P(10.02 y) = 50.1 % ≥ 50 %");
  EXPECT_DOUBLE_EQ(ProbabilityAt(curve, 15), (0.109 + 0.686) / 2);
  EXPECT_EQ(ProbabilityAt(curve, 100), 1.0);
  EXPECT_EQ(ProbabilityAt(curve, 20), 0.686);
}

// The curve picture marks each limit at its own year, as the table reads it.
TEST(CriterionE, CurvePictureMarksEachLimitAtItsOwnYear) {
  TTaxon taxon;
  taxon.Abundance = {2, 1, 0, 0};
  taxon.Changes = {3, 2, 2, 1, 1, 1};
  taxon.Runs = 10;
  taxon.GenerationYears = 5.0;
  const TAssessment a = AssessTaxon(taxon, false, nullptr);
  const TCurveChartData data = CurveChartData(taxon, a, "");
  EXPECT_EQ(data.LimitYears, (std::array<double, 3>{15, 25, 100}));
  TRecordingCanvas canvas;
  DrawCurveChart(canvas, data);
  std::string texts;
  for (const std::string& call : canvas.Named("TextOut")) texts += call + "\n";
  for (const char* label : {"CR 50 % / 15 年", "EN 20 % / 25 年", "VU 10 % / 100 年"})
    EXPECT_NE(texts.find(label), std::string::npos) << label << " in\n" << texts;
}

TEST(ProjectedReduction, GeometricBetweenTenthYears) {
  const TExtinctionCurve expected{1000, 100, 10, 5, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ProjectedReduction(expected, 0), 0.0);
  EXPECT_EQ(ProjectedReduction(expected, 10), 0.9);
  EXPECT_NEAR(ProjectedReduction(expected, 5), 1 - std::sqrt(1000.0 * 100) / 1000, 1e-15) << "a constant rate";
  EXPECT_NEAR(ProjectedReduction(expected, 13.4), 1 - std::pow(100, 0.66) * std::pow(10, 0.34) / 1000, 1e-15);
  EXPECT_EQ(ProjectedReduction(expected, 35), 1.0) << "nothing left at 40 years: nothing on the way there either";
  EXPECT_EQ(PeriodsToRead(10), 1);
  EXPECT_EQ(PeriodsToRead(10.2), 2);
  EXPECT_EQ(PeriodsToRead(100), 10);
}

TEST(SurveyQuantities, PopulationAndItsRangeByTheClassBounds) {
  const TEstimate all = PopulationNow({{1, 1, 1, 1}, 0});
  EXPECT_EQ(all.Best, 3 + 31 + 316 + 3162);
  EXPECT_EQ(all.Low, 1 + 11 + 101 + 1001);
  EXPECT_TRUE(std::isinf(all.High)) << "a mesh of more than 1000 plants has no upper bound";
  const TEstimate small = PopulationNow({{2, 1, 0, 0}, 0});
  EXPECT_EQ(small.Best, 37);
  EXPECT_EQ(small.Low, 13);
  EXPECT_EQ(small.High, 120);
  const TEstimate unknown = PopulationNow({{2, 1, 0, 0}, 1});
  EXPECT_DOUBLE_EQ(unknown.Best, 37 + 37.0 / 3) << "an unknown mesh holds the known meshes' mean";
  EXPECT_EQ(unknown.Low, 14);
  EXPECT_TRUE(std::isinf(unknown.High));
}

TEST(SurveyQuantities, LargestSubpopulationAndItsShare) {
  const TMeshes three{{3, 0, 0, 0}, 0};
  const TLargestSubpopulation l = LargestSubpopulation(three, PopulationNow(three));
  EXPECT_EQ(l.Plants.Best, 3);
  EXPECT_EQ(l.Plants.Low, 1);
  EXPECT_EQ(l.Plants.High, 10);
  EXPECT_DOUBLE_EQ(l.Share.Best, 1.0 / 3);
  EXPECT_DOUBLE_EQ(l.Share.Low, 1.0 / (1 + 20)) << "itself at its fewest, the others at their most";
  EXPECT_DOUBLE_EQ(l.Share.High, 10.0 / (10 + 2)) << "itself at its most, the others at their fewest";
  const TMeshes one{{0, 1, 0, 0}, 0};
  const TLargestSubpopulation alone = LargestSubpopulation(one, PopulationNow(one));
  EXPECT_EQ(alone.Share.Low, 1.0);
  EXPECT_EQ(alone.Share.High, 1.0);
  const TMeshes withLarge{{5, 0, 0, 1}, 0};
  const TLargestSubpopulation large = LargestSubpopulation(withLarge, PopulationNow(withLarge));
  EXPECT_EQ(large.Plants.Best, 3162) << "the highest class present";
  EXPECT_TRUE(std::isinf(large.Plants.High));
  EXPECT_EQ(large.Share.High, 1.0);
}

TEST(SurveyQuantities, DeclineIsAChangeEnteredInC1ToC5) {
  EXPECT_EQ(DeclinedMeshes(std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 5}), 0)
      << "the model's extra died-out mesh is no observation";
  EXPECT_EQ(DeclinedMeshes(std::array<std::int32_t, 6>{0, 0, 0, 0, 1, 5}), 1);
  EXPECT_EQ(DeclinedMeshes(std::array<std::int32_t, 6>{1, 2, 0, 3, 0, 0}), 6);
}

// A mesh of 3 plants that either dies out or is kept: P(s periods) = 1 - kept^s.
TEST(SurveyQuantities, MedianTimeToExtinctionWalkedOnPast100YearsToTheYear) {
  struct Case {
    std::int64_t kept;
    std::optional<int> years;
  };
  // 1 - (5/6)^s reaches 1/2 at s = 3.8: linearly between 42.1 % at 30 years
  // and 51.8 % at 40, at 38.2 years, so in the 39th year; 1 - 0.99^s at
  // 68.97 (49.50 % at 680 years, 50.02 % at 690, so 689.7 and the 690th
  // year); 1 - 0.999^s at 692.8.
  for (const Case& c : {Case{5, 39}, Case{99, 690}, Case{999, std::nullopt}}) {
    const std::array<std::int64_t, 6> weighed{1, 0, 0, 0, 0, c.kept};
    const TBestWalk best = WalkBestEstimate(ClassShares(weighed), {{1, 0, 0, 0}, 0});
    EXPECT_EQ(best.MedianExtinctionYears, c.years) << c.kept;
    EXPECT_EQ(best.Walk, ClassWalk(ClassShares(weighed))) << "the first ten periods walked whole";
  }
  EXPECT_EQ(MedianExtinctionText(340), "340");
  EXPECT_EQ(MedianExtinctionText(std::nullopt), ">1000");
}

// E[N(t)] against the mean plants of the window's runs. A run's plants never
// exceed N0, so their variance is at most E[N^2] <= N0 E[N(t)] and the mean
// of n runs has a standard error of at most sqrt(N0 E[N(t)] / n); it lies
// within 4.5 of those of the expectation but with a chance below 1e-5 a
// period (the central limit theorem, n = 4000), so a failure points at the
// computation. (The runs' own spread would not do: where every run has died
// out it is 0, while the expectation is not quite.)
TEST(SurveyQuantities, ExpectedPlantsAreTheRunsMeanPlants) {
  struct Survey {
    std::array<std::int32_t, 4> abundance;
    std::array<std::int32_t, 6> changes;
  };
  for (const Survey& survey : {Survey{{2, 1, 0, 0}, {3, 2, 2, 1, 1, 1}}, Survey{{5, 3, 1, 1}, {1, 1, 3, 3, 2, 2}},
                               Survey{{0, 0, 0, 1}, {0, 0, 0, 0, 3, 1}}}) {
    const std::array<std::int64_t, 6> weighed = WeighedChanges(survey.changes);
    const TMeshes meshes{survey.abundance, 0};
    const TExtinctionCurve exact = TaxonExpectedPlants(ClassWalk(ClassShares(weighed)).Plants, meshes, {});
    TTransition transition;
    transition.SetRanges(ChangeBounds);
    transition.SetCounts(weighed);
    TPopulation population;
    population.Setup(ClassPlants, survey.abundance);
    TRunTally tally;
    constexpr int Runs = 4000;
    std::array<double, Periods + 1> sum{};
    SimulateRuns(population, transition, survey.abundance, Runs, tally, [&](const TTrajectory& t) {
      for (std::size_t s = 0; s <= Periods; ++s) sum[s] += t[s];
    });
    EXPECT_EQ(exact[0], sum[0] / Runs);
    for (std::size_t s = 1; s <= Periods; ++s) {
      const double mean = sum[s] / Runs;
      EXPECT_LE(std::abs(mean - exact[s]), 4.5 * std::sqrt(exact[0] * exact[s] / Runs))
          << "year " << 10 * s << ": runs' mean " << mean << ", exact " << exact[s];
    }
  }
}

// Decisions that give each criterion the categories asked for: A3 by its
// reduction, C by C1 (or the subcriteria asked), D by N0, E by P.
TCriteriaDecisions Giving(const char* a3, const char* c, const char* d, const char* e, bool ai = false,
                          bool aii = false) {
  const auto rank = [](const char* category) { return ThreatRank(category); };
  const std::array<double, 4> reduction{0, 0.3, 0.5, 0.8};
  const std::array<double, 4> c1{0, 0.1, 0.2, 0.25};
  const std::array<double, 4> size{1e6, 9000, 2000, 200};
  const std::array<double, 4> population{1e6, 999, 249, 49};
  const std::array<double, 4> probability{0, 0.1, 0.2, 0.5};
  TCriteriaInputs in = Nothing();
  const int a3Rank = rank(a3), cRank = rank(c), eRank = rank(e);
  // A3 and C1 read the same reduction at different horizons: C1 its own.
  in.Reduction = [&](double years) {
    const bool c1Horizon = years == 3 || years == 5;
    if (c1Horizon) return (ai || aii) ? 0.0 : c1[cRank];
    return std::max(reduction[a3Rank], (ai || aii) || cRank != 1 ? 0.0 : c1[1]);
  };
  in.Population = std::min(size[cRank], population[rank(d)]);
  if (rank(d) == 0 && cRank == 0) in.Population = 1e6;
  in.DeclinedMeshes = 10;  // observed, in enough meshes for no warning
  in.LargestSubpopulation = ai ? 10 : 1e5;
  in.LargestShare = aii ? 1.0 : 0.1;
  in.Extinction = [&](double) { return probability[eRank]; };
  return DecideCriteria(in);
}

TEST(Listing, CriteriaStringNamesEveryCriterionMetAtTheListedCategory) {
  struct Case {
    TCriteriaDecisions decisions;
    const char* listed;
    const char* criteria;
  };
  const Case cases[] = {
      {Giving("EN", "EN", "-", "EN"), "EN", "EN A3b; C1; E"},
      {Giving("CR", "EN", "-", "EN"), "CR", "CR A3b"},
      {Giving("-", "-", "VU", "-"), "VU", "VU D1"},
      {Giving("-", "-", "EN", "-"), "EN", "EN D"},
      {Giving("-", "-", "CR", "-"), "CR", "CR D"},
      {Giving("VU", "-", "VU", "VU"), "VU", "VU A3b; C1; D1; E"},  // 30 % in 10 y is C1's 10 % too
      {Giving("-", "CR", "-", "-", true), "CR", "CR C2a(i)"},
      {Giving("-", "CR", "-", "-", false, true), "CR", "CR C2a(ii)"},
      {Giving("-", "CR", "-", "-", true, true), "CR", "CR C2a(i,ii)"},
      {Giving("-", "-", "-", "-"), "-", ""},
  };
  for (const Case& c : cases) {
    const TListing listing = ListTaxon(c.decisions, c.decisions, c.decisions, TAttitude::Best);
    EXPECT_EQ(listing.Category, c.listed) << c.criteria;
    EXPECT_EQ(listing.CriteriaText, c.criteria);
  }
}

TEST(Listing, CodesOfCCombineItsSubcriteria) {
  TCriteriaInputs in = WithReduction(0.25);  // C1 at CR
  in.Population = 100;
  in.DeclinedMeshes = 1;
  in.LargestSubpopulation = 31;  // a(i) at CR
  in.LargestShare = 0.92;        // a(ii) at CR, not at EN
  EXPECT_EQ(DecideCriteria(in).CodeC(3), "C1+2a(i,ii)");
  EXPECT_EQ(DecideCriteria(in).CodeC(2), "C1+2a(i)") << "EN asks a share of 95 %";
  in.LargestShare = 0.5;
  EXPECT_EQ(DecideCriteria(in).CodeC(3), "C1+2a(i)");
  in.LargestSubpopulation = 500;
  EXPECT_EQ(DecideCriteria(in).CodeC(3), "C1");
  in.DeclinedMeshes = 0;
  in.LargestSubpopulation = 31;
  EXPECT_EQ(DecideCriteria(in).CodeC(3), "C1") << "a(i) needs a continuing decline";
  in.Population = 300;
  EXPECT_EQ(DecideCriteria(in).CodeC(3), "") << "too many plants for CR";
}

// Each attitude's category from the same ends, the best estimate and the
// range beside it, never LC and never DD (the Guidelines, section 10.1).
TEST(Listing, EachAttitudeAndTheRangeRules) {
  struct Case {
    const char* best;
    const char* low;
    const char* high;
    const char* listedBest;
    const char* range;
    const char* precautionary;
    const char* evidentiary;
    const char* nearlyMet;  // of the best attitude's listing
  };
  for (const Case& c : {
           Case{"EN", "VU", "CR", "EN", "VU–CR", "CR", "VU", ""}, Case{"EN", "EN", "EN", "EN", "EN", "EN", "EN", ""},
           Case{"-", "-", "CR", "NT", "-–CR", "CR", "-", "A3b"},  // every category plausible: NT, DD a warning
           Case{"VU", "-", "CR", "VU", "-–CR", "CR", "-", ""},    // a best estimate stands, DD or not
           Case{"-", "-", "EN", "NT", "-–EN", "EN", "-", "A3b"},  // LC with EN plausible
           Case{"-", "-", "VU", "NT", "-–VU", "VU", "-", "A3b"},
           Case{"VU", "-", "EN", "VU", "-–EN", "EN", "-", ""},     // the best estimate VU stands
           Case{"EN", "-", "EN", "EN", "-–EN", "EN", "-", ""},     // and so does EN
           Case{"-", "-", "-", "-", "-", "-", "-", ""},            // never LC
           Case{"CR", "EN", "EN", "CR", "EN–CR", "CR", "EN", ""},  // the range holds the best estimate
       }) {
    const TCriteriaDecisions best = Giving(c.best, "-", "-", "-");
    const TCriteriaDecisions low = Giving(c.low, "-", "-", "-");
    const TCriteriaDecisions high = Giving(c.high, "-", "-", "-");
    const std::string at = std::string("best ") + c.best + ", low " + c.low + ", high " + c.high;
    const TListing b = ListTaxon(best, low, high, TAttitude::Best);
    EXPECT_EQ(b.Category, c.listedBest) << at;
    EXPECT_EQ(b.Range.Best, c.best) << at;
    EXPECT_EQ(b.RangeText(), c.range) << at;
    EXPECT_EQ(b.NearlyMet, c.nearlyMet) << at;
    const bool spansAll = std::string(c.range) == "-–CR";
    for (TAttitude attitude : Attitudes) {
      const TListing l = ListTaxon(best, low, high, attitude);
      EXPECT_EQ(l.Category, attitude == TAttitude::Best            ? c.listedBest
                            : attitude == TAttitude::Precautionary ? c.precautionary
                                                                   : c.evidentiary)
          << at << ", " << AttitudeName(attitude);
      EXPECT_EQ(l.RangeText(), c.range) << "the range is the attitude's too";
      const std::vector<TWarning> spanning{{RangeSpansAll, RangeSpansAllJa}};
      EXPECT_EQ(l.Warnings, spansAll ? spanning : std::vector<TWarning>{}) << at << ", " << AttitudeName(attitude);
      const bool threatened = ThreatRank(l.Category) > 0;
      EXPECT_EQ(l.CriteriaText.empty(), !threatened) << at << ": no criteria string for NT or -";
    }
  }
  // The range of the listing runs over the highest of every criterion's ends.
  const TListing mixed = ListTaxon(Giving("VU", "-", "-", "EN"), Giving("-", "-", "-", "VU"),
                                   Giving("VU", "-", "-", "CR"), TAttitude::Precautionary);
  EXPECT_EQ(mixed.RangeText(), "VU–CR");
  EXPECT_EQ(mixed.CriteriaText, "CR E");
  EXPECT_EQ(mixed.DecidedBy,
            "E: P(10 y) = 50 % ≥ 50 % at the 97.5 % quantile of P (best estimate: P(10 y) = 20 % < 50 %)")
      << "the bound that decided is named, beside the best estimate";
  EXPECT_EQ(ListTaxon(Giving("VU", "-", "-", "EN"), Giving("-", "-", "-", "VU"), Giving("VU", "-", "-", "CR"),
                      TAttitude::Evidentiary)
                .CriteriaText,
            "VU E")
      << "each criterion at its low end: A3 meets nothing there";
  // NT names every criterion whose range reaches VU, as the high end meets it at VU.
  const TListing nearly = ListTaxon(Giving("-", "-", "-", "-"), Giving("-", "-", "-", "-"),
                                    Giving("VU", "EN", "VU", "VU"), TAttitude::Best);
  EXPECT_EQ(nearly.Category, "NT");
  EXPECT_EQ(nearly.NearlyMet, "A3b; C1; D1; E");
  EXPECT_EQ(AttitudeNamed("precautionary"), TAttitude::Precautionary);
  EXPECT_EQ(AttitudeNamed("cautious"), std::nullopt);
  EXPECT_EQ(AttitudeNamesText(), "best, precautionary or evidentiary");
}

// A3, C and E rest on a projected decline: without one observed the listing
// reads D alone, and with one in few meshes it names what rests on them.
TEST(Listing, NoCriterionOnTheAddedDiedOutMeshAlone) {
  struct Case {
    std::int64_t declined;
    const char* listed;
    const char* criteria;
    std::vector<TWarning> warnings;
  };
  const TCriteriaDecisions given = Giving("CR", "CR", "EN", "CR");
  for (const Case& c : {
           Case{0, "EN", "EN D", {{NoDeclineObserved, NoDeclineObservedJa}}},
           Case{1,
                "CR",
                "CR A3b; C1; E",
                {{"decline was observed in only 1 mesh (c1 ... c5), on which A3b, C1 and E rest",
                  "減少が観察されたのは1メッシュ（c1～c5）だけで、A3b、C1、Eはその減少にもとづく"}}},
           Case{2,
                "CR",
                "CR A3b; C1; E",
                {{"decline was observed in only 2 meshes (c1 ... c5), on which A3b, C1 and E rest",
                  "減少が観察されたのは2メッシュ（c1～c5）だけで、A3b、C1、Eはその減少にもとづく"}}},
           Case{3, "CR", "CR A3b; C1; E", {}},
       }) {
    TCriteriaDecisions d = given;
    d.DeclinedMeshes = c.declined;
    for (TAttitude attitude : Attitudes) {
      const TListing l = ListTaxon(d, d, d, attitude);
      EXPECT_EQ(l.DeclineObserved, c.declined > 0);
      EXPECT_EQ(l.Category, c.listed) << c.declined;
      EXPECT_EQ(l.CriteriaText, c.criteria) << c.declined;
      EXPECT_EQ(l.Warnings, c.warnings) << c.declined;
    }
    // The criteria keep what the figures give.
    EXPECT_EQ(ListTaxon(d, d, d, TAttitude::Best).Criteria[0].Best, "CR");
  }
  // Nothing but the added mesh: neither listed nor nearly met.
  TCriteriaDecisions none = Giving("-", "-", "-", "-");
  TCriteriaDecisions risky = Giving("VU", "VU", "-", "VU");
  none.DeclinedMeshes = risky.DeclinedMeshes = 0;
  const TListing l = ListTaxon(none, none, risky, TAttitude::Best);
  EXPECT_EQ(l.Category, "-");
  EXPECT_EQ(l.NearlyMet, "");
}

}  // namespace
