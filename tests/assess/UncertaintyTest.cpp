// Uncertain assessments: the random stream, gamma and Dirichlet draws,
// quantiles, bounds against a case solvable by hand and their coverage, the
// unknown meshes, the category range and what decided a category.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "assess/Category.h"
#include "assess/ExactExtinction.h"
#include "assess/Sensitivity.h"
#include "assess/Taxon.h"
#include "assess/Uncertainty.h"
#include "report/Record.h"
#include "tests/ParamNames.h"

namespace {

TEST(DrawStream, FirstDrawsAreSplitMix64s) {
  // The reference outputs of SplitMix64 from state 0.
  TDrawStream stream(0);
  EXPECT_EQ(stream.Next(), 0xE220A8397B1DCDAFu);
  EXPECT_EQ(stream.Next(), 0x6E789E6AA1B965F4u);
  EXPECT_EQ(stream.Next(), 0x06C45D188009454Fu);
  TDrawStream uniform(0);
  EXPECT_EQ(uniform.NextUniform(), (static_cast<double>(0xE220A8397B1DCDAFu >> 11) + 0.5) * 0x1p-53);
}

TEST(DrawStream, ShapeZeroTakesNoDraw) {
  TDrawStream a(7), b(7);
  EXPECT_EQ(a.NextGamma(0), 0.0);
  EXPECT_EQ(a.Next(), b.Next());
}

// The mean of n gamma draws of shape a has standard deviation sqrt(a / n), the
// sample variance about sqrt((2 a^2 + 6 a) / n) (fourth central moment 3 a^2 +
// 6 a); each lies within 4.5 of them but with a chance below 1e-5 (normal
// approximation), so a failure points at the sampler.
TEST(DrawStream, GammaDrawsHaveTheirShapesMeanAndVariance) {
  constexpr int n = 20000;
  for (double shape : {0.5, 1.0, 2.0, 7.0, 60.0}) {
    TDrawStream stream(DrawSeed);
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      const double x = stream.NextGamma(shape);
      ASSERT_GT(x, 0.0);
      sum += x;
      squares += x * x;
    }
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    EXPECT_LE(std::abs(mean - shape), 4.5 * std::sqrt(shape / n)) << "shape " << shape;
    EXPECT_LE(std::abs(variance - shape), 4.5 * std::sqrt((2 * shape * shape + 6 * shape) / n)) << "shape " << shape;
  }
}

TEST(Dirichlet, SharesSumToOneAndEmptyClassesStayEmpty) {
  TDrawStream stream(DrawSeed);
  const std::array<std::int64_t, 6> counts{1, 0, 3, 0, 10, 2};
  for (int i = 0; i < 100; ++i) {
    const auto shares = DirichletShares(stream, counts);
    EXPECT_EQ(shares[1], 0.0);
    EXPECT_EQ(shares[3], 0.0);
    EXPECT_NEAR(shares[0] + shares[2] + shares[4] + shares[5], 1.0, 1e-15);
  }
}

TEST(Quantile, InterpolatesBetweenOrderStatistics) {
  struct Case {
    double q;
    double expected;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 5}, Case{0.5, 3}, Case{0.25, 2}, Case{0.1, 1.4}, Case{0.975, 4.9}}) {
    std::vector<double> values{5, 1, 4, 2, 3};
    EXPECT_DOUBLE_EQ(Quantile(values, c.q), c.expected) << "q = " << c.q;
  }
  std::vector<double> one{0.25};
  EXPECT_EQ(Quantile(one, 0.975), 0.25);
}

// P(X <= x) for X ~ Beta(a, b) with whole a, b: at least a of a + b - 1
// uniforms below x.
double BetaCdf(int a, int b, double x) {
  const int n = a + b - 1;
  double sum = 0;
  for (int j = a; j <= n; ++j)
    sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) - std::lgamma(n - j + 1.0)) * std::pow(x, j) *
           std::pow(1 - x, n - j);
  return sum;
}

// Meshes of 3 plants that only die out or stay: with died-out share q a mesh
// is empty after s periods with probability 1 - (1 - q)^s, n meshes all with
// (1 - (1 - q)^s)^n, which rises with q; and the died-out share of a Dirichlet
// draw with two classes follows Beta(died out + 1, kept). So each bound, turned
// back into q, must sit at its level of that Beta distribution. The empirical
// 2.5 % quantile of N draws has its Beta probability within 4.5 standard
// deviations, sqrt(0.025 * 0.975 / N), of 0.025 but with a chance below 1e-5.
TEST(UncertainExtinction, BoundsFollowTheBetaDistributionOfTheDiedOutShare) {
  constexpr int draws = 1000;
  constexpr int diedOut = 4, kept = 20, meshes = 3;
  const TMeshes survey{{meshes, 0, 0, 0}, 0};
  const std::array<std::int64_t, 6> weighed{diedOut + 1, 0, 0, 0, 0, kept};
  const TExtinctionBounds bounds = UncertainExtinction(ClassWalk(ClassShares(weighed)), survey, weighed, draws);
  const double tolerance = 4.5 * std::sqrt(LowQuantile * (1 - LowQuantile) / draws);
  for (int s : {1, 2, 5, 10}) {
    const auto shareOf = [&](double probability) {
      return 1 - std::pow(1 - std::pow(probability, 1.0 / meshes), 1.0 / s);
    };
    EXPECT_NEAR(BetaCdf(diedOut + 1, kept, shareOf(bounds.Low[s])), LowQuantile, tolerance) << "period " << s;
    EXPECT_NEAR(BetaCdf(diedOut + 1, kept, shareOf(bounds.High[s])), HighQuantile, tolerance) << "period " << s;
  }
}

// The draws walked four at a time and in the widest walk give the same
// bounds bit for bit, a last walk part full (13 draws, 3 of 4 or 5 of 8), the
// unknown meshes at both ends and the plants walked for the reductions.
TEST(UncertainExtinction, TheSameBoundsWhateverTheWalksWidth) {
  const TMeshes survey{{3, 1, 2, 0}, 2};
  const std::array<std::int64_t, 6> weighed{3, 2, 4, 1, 2, 9};
  const std::vector<double> horizons{10, 30};
  const TClassWalk point = ClassWalk(ClassShares(weighed));
  for (const std::int32_t draws : {1, 13, 16}) {
    HoldDrawLanes(CurveLanes);
    const TExtinctionBounds inFours = UncertainExtinction(point, survey, weighed, draws, horizons);
    HoldDrawLanes(0);
    const TExtinctionBounds widest = UncertainExtinction(point, survey, weighed, draws, horizons);
    EXPECT_EQ(widest.Low, inFours.Low) << draws << " draws";
    EXPECT_EQ(widest.High, inFours.High) << draws << " draws";
    ASSERT_EQ(widest.Reductions.size(), horizons.size());
    for (std::size_t h = 0; h < horizons.size(); ++h) {
      EXPECT_EQ(widest.Reductions[h].Low, inFours.Reductions[h].Low) << draws << " draws, " << horizons[h] << " years";
      EXPECT_EQ(widest.Reductions[h].High, inFours.Reductions[h].High)
          << draws << " draws, " << horizons[h] << " years";
    }
  }
}

// Surveys of 120 meshes drawn from known class shares: the bounds from their
// counts should hold the true 100-year probability about 95 % of the time.
// The number of the 60 surveys whose bounds hold it is binomial, with a
// standard deviation of about 1.7 at 95 %, so below 48 (80 %) it would be more
// than 4.5 deviations short even allowing a point or two for the extra
// died-out mesh and the quantiles of only 100 draws: intervals too narrow, or
// biased.
TEST(UncertainExtinction, BoundsHoldTheTruthAboutNineteenTimesInTwenty) {
  const std::array<double, 6> truth{0.04, 0.06, 0.1, 0.2, 0.3, 0.3};
  const TMeshes survey{{6, 3, 2, 1}, 0};
  const double trueProbability = TaxonExtinction(ClassEmptyCurves(truth), survey.Known)[Periods];
  ASSERT_GT(trueProbability, 0.05);
  ASSERT_LT(trueProbability, 0.95);
  TDrawStream surveys(12345);
  int held = 0;
  constexpr int Surveys = 60;
  for (int t = 0; t < Surveys; ++t) {
    std::array<std::int32_t, 6> observed{};
    for (int m = 0; m < 120; ++m) {
      double u = surveys.NextUniform();
      std::size_t cls = 0;
      while (cls + 1 < truth.size() && u >= truth[cls]) u -= truth[cls++];
      ++observed[cls];
    }
    const std::array<std::int64_t, 6> weighed = WeighedChanges(observed);
    const TExtinctionBounds bounds = UncertainExtinction(ClassWalk(ClassShares(weighed)), survey, weighed, 100);
    held += bounds.Low[Periods] <= trueProbability && trueProbability <= bounds.High[Periods];
  }
  EXPECT_GE(held, 48) << held << " of " << Surveys << " hold the true " << trueProbability;
}

TTaxon SurveyTaxon(std::array<std::int32_t, 4> known, std::int32_t unknown) {
  TTaxon taxon;
  taxon.Abundance = known;
  taxon.Unknown = unknown;
  taxon.Changes = {3, 1, 2, 3, 4, 5};
  taxon.Runs = 50;
  return taxon;
}

// Surveys whose rounding once broke the curves: a mesh's empty probability
// computed a few ulps above 1 at 90 years and below it at 100, raised to the
// power of a hundred or a billion meshes; a best estimate an ulp above the
// high bound; a mix of the classes for unknown meshes above every class.
struct ExtremeSurvey {
  const char* name;
  std::array<std::int32_t, 6> changes;
  TMeshes meshes;
};

void PrintTo(const ExtremeSurvey& s, std::ostream* os) { *os << s.name; }

class CurvesAreProbabilities : public ::testing::TestWithParam<ExtremeSurvey> {};

TEST_P(CurvesAreProbabilities, WithinZeroAndOneRisingAndOrdered) {
  const ExtremeSurvey& survey = GetParam();
  const std::array<std::int64_t, 6> weighed = WeighedChanges(survey.changes);
  const TClassWalk walk = ClassWalk(ClassShares(weighed));
  const TClassCurves& empty = walk.Empty;
  const TExtinctionCurve best = BestExtinction(empty, survey.meshes);
  for (const std::int32_t draws : {0, 8}) {
    const TExtinctionBounds bounds = UncertainExtinction(walk, survey.meshes, weighed, draws);
    for (int s = 0; s <= Periods; ++s) {
      SCOPED_TRACE(std::to_string(draws) + " draws, period " + std::to_string(s));
      for (const TExtinctionCurve* curve : {&best, &bounds.Low, &bounds.High}) {
        EXPECT_GE((*curve)[s], 0.0);
        EXPECT_LE((*curve)[s], 1.0);
        if (s > 0) {
          EXPECT_GE((*curve)[s], (*curve)[s - 1]) << "falls with time";
        }
      }
      EXPECT_LE(bounds.Low[s], best[s]);
      EXPECT_LE(best[s], bounds.High[s]);
    }
  }
}

constexpr std::array<std::int32_t, 6> NearlySureToDie{26, 23, 49, 3, 2, 1};
INSTANTIATE_TEST_SUITE_P(
    ExtremeSurveys, CurvesAreProbabilities,
    ::testing::Values(ExtremeSurvey{"Mesh170", NearlySureToDie, {{170, 0, 0, 0}, 0}},
                      ExtremeSurvey{"Mesh194", NearlySureToDie, {{194, 0, 0, 0}, 0}},
                      ExtremeSurvey{"Mesh1e8", NearlySureToDie, {{100'000'000, 0, 0, 0}, 0}},
                      ExtremeSurvey{"Mesh1e9", NearlySureToDie, {{1'000'000'000, 0, 0, 0}, 0}},
                      ExtremeSurvey{"Unknown1e8", NearlySureToDie, {{0, 0, 0, 1}, 100'000'000}},
                      ExtremeSurvey{"Unknown1_6e9", NearlySureToDie, {{1, 0, 0, 0}, 1'600'000'000}},
                      ExtremeSurvey{"BestAboveHigh", {1, 0, 0, 0, 0, 20}, {{100, 50, 20, 0}, 20}},
                      ExtremeSurvey{"MixedUnknown", NearlySureToDie, {{100, 50, 20, 0}, 1'600'000'000}}),
    TByName());

// The record's probabilities of the small surveys above, as a user reads them.
TEST(Record, ProbabilitiesOfExtremeSurveysStayProbabilities) {
  for (const std::int32_t meshes : {170, 194}) {
    TTaxon taxon;
    taxon.Name = "Nearly sure to die";
    taxon.Abundance = {meshes, 0, 0, 0};
    taxon.Changes = NearlySureToDie;
    taxon.Runs = 5;
    const TAssessment a = AssessTaxon(taxon, false, nullptr, 8);
    const auto record = nlohmann::json::parse(AssessmentRecord(taxon, a, {"list.csv", "1", false}));
    std::array<double, 3> before{};
    for (const auto& at : record["probabilities"]) {
      const std::array<double, 3> now{at["exact"].get<double>(), at["low"].get<double>(), at["high"].get<double>()};
      for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_LE(now[i], 1.0) << meshes << " meshes, year " << at["year"];
        EXPECT_GE(now[i], before[i]) << meshes << " meshes, year " << at["year"];
      }
      before = now;
    }
  }
}

TEST(UnknownMeshes, NoneLeaveTheAssessmentAsItWas) {
  const TTaxon taxon = SurveyTaxon({4, 2, 1, 1}, 0);
  const TAssessment a = AssessTaxon(taxon, false, nullptr, 0);
  EXPECT_EQ(a.Exact, ExactExtinction(taxon.Abundance, WeighedChanges(taxon.Changes)));
  EXPECT_EQ(a.Bounds.Low, a.Exact) << "without draws or unknown meshes the bounds are the estimate";
  EXPECT_EQ(a.Bounds.High, a.Exact);
  EXPECT_EQ(a.CategoryLow, a.Category);
  EXPECT_EQ(a.Range.Text(), IucnCategoryRange(a.Category, a.Category, a.Category).Best);
}

TEST(UnknownMeshes, OneUnknownBesideOneKnownClass) {
  // Every known mesh is of the second class, so the best estimate takes the
  // unknown one for that class too; the bounds take it as the fourth and the first.
  const TAssessment a = AssessTaxon(SurveyTaxon({0, 3, 0, 0}, 1), false, nullptr, 0);
  const auto exact = [](std::array<std::int32_t, 4> known) {
    return ExactExtinction(known, WeighedChanges(SurveyTaxon(known, 0).Changes));
  };
  const TExtinctionCurve best = exact({0, 4, 0, 0}), low = exact({0, 3, 0, 1}), high = exact({1, 3, 0, 0});
  for (int s = 0; s <= Periods; ++s) {
    EXPECT_NEAR(a.Exact[s], best[s], 1e-15);
    EXPECT_NEAR(a.Bounds.Low[s], low[s], 1e-15);
    EXPECT_NEAR(a.Bounds.High[s], high[s], 1e-15);
    EXPECT_LE(a.Bounds.Low[s], a.Exact[s]);
    EXPECT_LE(a.Exact[s], a.Bounds.High[s]);
  }
  EXPECT_EQ(a.InitialPlants, 3 * 31) << "the runs simulate the known meshes";
}

TEST(UnknownMeshes, DrawsWidenTheBoundsAroundTheEstimate) {
  const TAssessment point = AssessTaxon(SurveyTaxon({4, 2, 1, 1}, 2), false, nullptr, 0);
  const TAssessment drawn = AssessTaxon(SurveyTaxon({4, 2, 1, 1}, 2), false, nullptr, 100);
  for (int s = 1; s <= Periods; ++s) {
    EXPECT_LT(drawn.Bounds.Low[s], point.Bounds.Low[s]) << "period " << s;
    EXPECT_GT(drawn.Bounds.High[s], point.Bounds.High[s]) << "period " << s;
  }
  EXPECT_EQ(AssessTaxon(SurveyTaxon({4, 2, 1, 1}, 2), false, nullptr, 100).Bounds.High, drawn.Bounds.High)
      << "every assessment starts the same stream";
}

TEST(UnknownMeshes, ReadFromTheirOptionalColumn) {
  const auto read = [](const std::string& header, const std::string& row) {
    const std::string text = header + "\n" + row + "\n";
    TCsvReader reader(text);
    TCsvRecord head, record;
    reader.Next(head);
    reader.Next(record);
    return ReadTaxon(record, TColumns::FromHeader(head.Fields), 10);
  };
  const std::string header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,unknown";
  EXPECT_EQ(read(header, "x,1,0,0,0,1,0,0,0,0,0,4").Unknown, 4);
  EXPECT_EQ(read(header, "x,1,0,0,0,1,0,0,0,0,0,").Unknown, 0);
  EXPECT_EQ(read("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6", "x,1,0,0,0,1,0,0,0,0,0").Unknown, 0);
  try {
    read(header, "x,0,0,0,0,1,0,0,0,0,0,3");
    FAIL() << "expected TRowError";
  } catch (const TRowError& e) {
    EXPECT_EQ(e.Column, "a1-a4");
    EXPECT_STREQ(e.what(), "the abundance class of every mesh is unknown");
  }
  EXPECT_THROW(read(header, "x,1,0,0,0,1,0,0,0,0,0,-1"), TRowError);
}

struct RangeCase {
  const char* best;
  const char* low;
  const char* high;
  const char* expected;
};

// The range in the categories a criterion gives, never LC; which is listed
// from it is the listing's (Listing.h).
TEST(CategoryRange, RunsFromTheLowestToTheHighest) {
  for (const RangeCase& c : {
           RangeCase{"EN", "EN", "EN", "EN"}, RangeCase{"EN", "VU", "CR", "VU–CR"},
           RangeCase{"VU", "VU", "CR", "VU–CR"}, RangeCase{"-", "-", "VU", "-–VU"},
           RangeCase{"NT", "-", "EN", "-–EN"},  // criterion E's own NT counts as "-" here
           RangeCase{"EN", "NT", "EN", "-–EN"}, RangeCase{"VU", "-", "CR", "-–CR"}, RangeCase{"-", "-", "-", "-"},
           RangeCase{"NT", "NT", "NT", "-"}, RangeCase{"CR", "EN", "EN", "EN–CR"},  // the range holds the best estimate
       }) {
    const TCategoryRange range = IucnCategoryRange(c.best, c.low, c.high);
    EXPECT_EQ(range.Text(), c.expected) << "best " << c.best << ", bounds " << c.low << " and " << c.high;
    EXPECT_EQ(range.SpansAll(), std::string(c.expected) == "-–CR");
    EXPECT_EQ(range.Best, ThreatRank(c.best) == 0 ? "-" : c.best);
  }
}

struct DecisionCase {
  TExtinctionCurve probability;
  std::optional<double> generation;
  const char* category;
  const char* text;
};

TEST(Decision, NamesTheThresholdThatDecided) {
  for (const DecisionCase& c : {
           DecisionCase{{0, 0.1, 0.234, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, {}, "EN", "P(20 y) = 23.4 % ≥ 20 %"},
           DecisionCase{{0, 0.1, 0.2, 0.3, 0.55, 1, 1, 1, 1, 1, 1}, 11.0, "EN", "P(55 y) = 100 % ≥ 20 %"},
           DecisionCase{{0, 0.1, 0.2, 0.45, 0.7, 1, 1, 1, 1, 1, 1}, 11.0, "CR", "P(33 y) = 52.5 % ≥ 50 %"},
           DecisionCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.12}, {}, "VU", "P(100 y) = 12 % ≥ 10 %"},
           DecisionCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0015}, {}, "NT", "P(100 y) = 0.15 % ≥ 0.1 %"},
           DecisionCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0000999}, {}, "-", "P(100 y) = 0.00999 % < 0.1 %"},
           // Shown to three digits it would read 0.1 %, which meets the threshold.
           DecisionCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0009999}, {}, "-", "P(100 y) = 0.09999 % < 0.1 %"},
           DecisionCase{{0, 0.1, 0.19996, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, {}, "VU", "P(100 y) = 30 % ≥ 10 %"},
       }) {
    const TCriterionEDecision decision = DecideCriterionE(c.probability, c.generation);
    EXPECT_EQ(decision.Category, c.category);
    EXPECT_EQ(decision.Category, CriterionECategory(c.probability, c.generation));
    EXPECT_EQ(decision.Text(), c.text);
  }
}

TEST(Warnings, DisagreementAndFewChangedMeshes) {
  TTaxon taxon = SurveyTaxon({4, 1, 0, 0}, 1);  // 6 meshes with plants
  TRunTally tally;
  tally.RunCount = 100;
  tally.ExtinctCounts[Periods] = 30;  // Wilson interval 21.895 % to 39.585 %
  EXPECT_TRUE(AssessmentWarnings(taxon, tally, 0.3, {}).empty());
  const auto disagree = AssessmentWarnings(taxon, tally, 0.5, {});
  ASSERT_EQ(disagree.size(), 1u);
  EXPECT_EQ(disagree[0].En,
            "the exact probability 50 % lies outside the 95 % Wilson interval of the Monte Carlo 100-year rate, "
            "21.89–39.58 %: sampling noise, which more runs narrow");
  EXPECT_EQ(
      disagree[0].Ja,
      "厳密な確率 50 % がモンテカルロの100年絶滅率の95 % ウィルソン区間 21.89–39.58 % の外にある：標本の揺らぎで、"
      "計算回数を増やせば狭まる");
  taxon.Changes = {1, 0, 2, 0, 3, 3};  // 9 meshes
  const auto few = AssessmentWarnings(taxon, tally, 0.3, {});
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].En, "only 9 meshes with an observed change back the estimate");
  EXPECT_EQ(few[0].Ja, "変化が観察されたメッシュは9だけで、推定の裏付けは少ない");
  taxon.Changes = {1, 0, 2, 0, 3, 4};
  EXPECT_TRUE(AssessmentWarnings(taxon, tally, 0.3, {}).empty()) << "10 meshes are enough";
  taxon.Unknown = 0;
  const auto five = AssessmentWarnings(taxon, tally, 0.3, {});
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0].En,
            "only 5 meshes hold plants: VU D2 may apply where a plausible threat exists (the assessor's "
            "judgement)");
  EXPECT_EQ(five[0].Ja, "株のあるメッシュは5だけである：もっともらしい脅威があればVU D2に当たりうる（評価者の判断）");
}

}  // namespace

namespace {

TEST(Record, ParsesBackWithEveryFigure) {
  TTaxon taxon = SurveyTaxon({4, 2, 1, 1}, 2);
  taxon.Name = "Lilium \"A\", カタクリ\xFF";  // quotes, a comma, Japanese and a stray byte
  taxon.Line = 12;
  taxon.GenerationYears = 9.5;
  const TAssessment a = AssessTaxon(taxon, false, nullptr, 50);
  const std::string line = AssessmentRecord(taxon, a, {"list.csv", "1.2.3", false});
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one object a line";
  const nlohmann::json record = nlohmann::json::parse(line);
  EXPECT_EQ(record["taxon"], "Lilium \"A\", カタクリ\xEF\xBF\xBD") << "the stray byte becomes U+FFFD";
  EXPECT_EQ(record["source"]["file"], "list.csv");
  EXPECT_EQ(record["source"]["line"], 12);
  EXPECT_EQ(record["program"]["version"], "1.2.3");
  EXPECT_EQ(record["input"]["a1"], 4);
  EXPECT_EQ(record["input"]["c6"], 5);
  EXPECT_EQ(record["input"]["unknown"], 2);
  EXPECT_EQ(record["input"]["generation_years"], 9.5);
  EXPECT_EQ(record["runs"], 50);
  EXPECT_EQ(record["draws"], 50);
  EXPECT_EQ(record["horizons"]["cr"]["years"], 28.5);
  EXPECT_EQ(record["horizons"]["cr"]["exact"].get<double>(), ProbabilityAt(a.Exact, 28.5)) << "read at 28.5 years";
  EXPECT_EQ(record["horizons"]["en"]["years"], 47.5);
  ASSERT_EQ(record["probabilities"].size(), 11u);
  for (int s = 0; s <= Periods; ++s) {
    EXPECT_EQ(record["probabilities"][s]["year"], 10 * s);
    EXPECT_EQ(record["probabilities"][s]["exact"].get<double>(), a.Exact[s]) << "written to read back exactly";
    EXPECT_EQ(record["probabilities"][s]["low"].get<double>(), a.Bounds.Low[s]);
    EXPECT_EQ(record["probabilities"][s]["high"].get<double>(), a.Bounds.High[s]);
  }
  EXPECT_EQ(record["category"], a.Category);
  EXPECT_EQ(record["category_range"]["text"], a.Range.Text());
  EXPECT_EQ(record["decided_by"]["text"], a.Decision.Text());
  EXPECT_EQ(record["warnings"].size(), a.Warnings.size());
  EXPECT_NE(record["national_nt"].get<std::string>().find("the program's own convention"), std::string::npos);
  EXPECT_NE(record["random_streams"]["dirichlet"].get<std::string>().find("0x56414E5445525241"), std::string::npos);
}

TEST(Sensitivity, OneMeshMoreOrLessInEachCount) {
  TTaxon taxon = SurveyTaxon({2, 0, 1, 0}, 0);
  const TSensitivity s = AssessSensitivity(taxon, 0, TAttitude::Best);
  ASSERT_EQ(s.Rows.size(), 12u);
  const TAssessment base = AssessTaxon(taxon, false, nullptr, 0);
  EXPECT_EQ(s.Base.Probability100, base.Exact[Periods]);
  EXPECT_EQ(s.Base.Category, base.Category);
  // Each variant is the survey with that one count changed, the meshes of unknown class the last.
  for (std::size_t i = 0; i < 11; ++i) {
    const TSensitivityRow& row = s.Rows[i];
    for (int step : {-1, 1}) {
      TTaxon variant = taxon;
      std::int32_t& count = i < 4 ? variant.Abundance[i] : i < 10 ? variant.Changes[i - 4] : variant.Unknown;
      const std::optional<TSensitivityVariant>& v = step < 0 ? row.Lower : row.Higher;
      if (count + step < 0) {
        EXPECT_FALSE(v) << row.Input << " has no count below 0";
        continue;
      }
      count += step;
      ASSERT_TRUE(v) << row.Input;
      EXPECT_EQ(v->Probability100, AssessTaxon(variant, false, nullptr, 0).Exact[Periods]) << row.Input << step;
    }
  }
  EXPECT_EQ(s.Rows[1].Input, "a2");
  EXPECT_FALSE(s.Rows[1].Lower) << "a2 is 0";
  EXPECT_EQ(s.Rows[10].Input, UnknownColumn);
  EXPECT_FALSE(s.Rows[10].Lower) << "no mesh of unknown class";
  EXPECT_EQ(s.Rows[11].Input, AddedDiedOutMesh);
  EXPECT_FALSE(s.Rows[11].Higher);
  ASSERT_TRUE(s.Rows[11].Lower);
  EXPECT_LT(s.Rows[11].Lower->Probability100, s.Base.Probability100) << "one died-out mesh fewer";
  // The surveys assessed, each with its draws, as a progress counts them.
  std::int64_t readings = 1;
  for (const TSensitivityRow& row : s.Rows) readings += (row.Lower ? 1 : 0) + (row.Higher ? 1 : 0);
  EXPECT_EQ(SensitivityReadings(taxon), readings);

  // One known mesh: without it nothing is left to assess.
  EXPECT_FALSE(AssessSensitivity(SurveyTaxon({1, 0, 0, 0}, 0), 0, TAttitude::Best).Rows[0].Lower);
}

TEST(Sensitivity, MarksTaxaWhoseCategoryTurnsOnOneMesh) {
  // One mesh of 3 plants that was seen twice unchanged: EN, CR with one more
  // died-out mesh, VU with one more mesh of over 1000 plants.
  TTaxon edge = SurveyTaxon({1, 0, 0, 0}, 0);
  edge.Changes = {0, 0, 0, 0, 0, 2};
  const TSensitivity onEdge = AssessSensitivity(edge, 0, TAttitude::Best);
  EXPECT_EQ(onEdge.Base.Category, "EN");
  EXPECT_TRUE(onEdge.ChangesWithOneMesh);
  EXPECT_EQ(onEdge.Rows[3].Higher->Category, "VU");
  EXPECT_TRUE(onEdge.Rows[3].ChangesCategory);
  EXPECT_EQ(onEdge.Rows[4].Higher->Category, "CR");
  EXPECT_EQ(onEdge.Rows[9].Lower->Category, "CR") << "seen once unchanged";
  EXPECT_EQ(onEdge.Rows[9].Higher->Category, "EN") << "seen three times unchanged";

  TTaxon safe = SurveyTaxon({0, 0, 0, 40}, 0);
  safe.Changes = {0, 0, 0, 0, 0, 60};
  const TSensitivity farOff = AssessSensitivity(safe, 0, TAttitude::Best);
  EXPECT_FALSE(farOff.ChangesWithOneMesh) << farOff.Base.Category;
  for (const TSensitivityRow& row : farOff.Rows) EXPECT_FALSE(row.ChangesCategory) << row.Input;
  const std::string rows = SensitivityRows(safe, farOff);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 12) << "a row a count, unknown among them, and the added mesh";
  const std::string lastRow = rows.substr(rows.rfind('\n', rows.size() - 2) + 1);
  EXPECT_EQ(lastRow.substr(0, lastRow.find(",P(")).substr(lastRow.substr(0, lastRow.find(",P(")).rfind(',') + 1), "no")
      << "taxon_changes_with_one_mesh, before what decided: " << lastRow;
}

// The listed category beside criterion E's, each with what decided it: one
// mesh of 3 plants seen declining once and kept six times is CR by C2a(i) and
// D (N0 = 3 < 50), whatever one count more or less does to E.
TEST(Sensitivity, ListedCategoryAndWhatDecidedBesideCriterionE) {
  TTaxon taxon = SurveyTaxon({1, 0, 0, 0}, 0);
  taxon.Changes = {0, 0, 0, 0, 1, 6};
  const TSensitivity s = AssessSensitivity(taxon, 0, TAttitude::Best);
  const TAssessment a = AssessTaxon(taxon, false, nullptr, 0);
  EXPECT_EQ(s.Base.Category, a.Category);
  EXPECT_EQ(s.Base.DecidedBy, a.Decision.Text());
  EXPECT_EQ(s.Base.Listed, a.Listing.Category);
  EXPECT_EQ(s.Base.ListedDecidedBy, a.Listing.DecidedBy);
  EXPECT_EQ(s.Base.Listed, "CR");
  EXPECT_EQ(s.Base.ListedDecidedBy.rfind("C: N0 = 3 < 250; largest subpopulation = 3 ≤ 50", 0), 0u)
      << s.Base.ListedDecidedBy;
  EXPECT_NE(s.Base.ListedDecidedBy.find("; D: N0 = 3 < 50"), std::string::npos) << s.Base.ListedDecidedBy;
  const std::string rows = SensitivityRows(taxon, s);
  EXPECT_NE(rows.find(",CR,CR,CR,"), std::string::npos) << "listed CR with each count one lower and higher:\n" << rows;
  EXPECT_NE(SensitivityHeader().find("red_list_category,red_list_category_minus_one"), std::string::npos);
}

// The sensitivity lists as the table does: the same draws, the same attitude.
TEST(Sensitivity, ListsAsTheTableUnderEachAttitude) {
  TTaxon taxon = SurveyTaxon({3, 1, 0, 0}, 0);
  taxon.Changes = {1, 0, 1, 0, 1, 3};
  taxon.Runs = 10;
  for (TAttitude attitude : Attitudes) {
    const TAssessment a = AssessTaxon(taxon, false, nullptr, 200, {}, attitude);
    const TSensitivity s = AssessSensitivity(taxon, 200, attitude);
    EXPECT_EQ(s.Base.Listed, a.Listing.Category) << AttitudeName(attitude);
    EXPECT_EQ(s.Base.ListedDecidedBy, a.Listing.DecidedBy) << AttitudeName(attitude);
  }
}

}  // namespace
