// The window's state and its Calculate and Reset, driven as a front end
// drives them: the fields' texts in; the texts they show after, the labels,
// the tallies and the chart out.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/Calculator.h"
#include "chart/uGraph.h"
#include "platform/Errors.h"
#include "platform/Raster.h"
#include "tests/ParamNames.h"

namespace {

using TPixels = std::vector<std::uint32_t>;

TPixels Pixels(const TRaster& raster) {
  return {raster.Bits(), raster.Bits() + static_cast<std::size_t>(raster.Width()) * raster.Height()};
}

// A raster with the empty chart for a vertical maximum (100 is the one the
// calculator starts with), and the chart's geometry.
struct TEmptyChart {
  TRaster Raster;
  TGraph Graph;
  explicit TEmptyChart(std::int32_t yMax) {
    Raster.SetSize(ChartWidth, ChartHeight);
    Graph.SetSize(ChartWidth, ChartHeight);
    if (yMax != 100) Graph.SetYMax(yMax);
    Graph.DrawAxes(Raster.Canvas());
  }
};

TPixels EmptyChart(std::int32_t yMax) { return Pixels(TEmptyChart(yMax).Raster); }

TFieldTexts Fields(const std::array<std::string, 4>& abundance, const std::array<std::string, 6>& changes,
                   const std::string& runs) {
  return {abundance, changes, runs};
}

// Runs that always die out (one mesh of 3162 plants, every change field
// empty) and runs that, from this random sequence, never do (that mesh kept
// in all but one of 2^31 periods).
TFieldTexts Dying(int runs) { return Fields({"", "", "", "1"}, {"", "", "", "", "", ""}, std::to_string(runs)); }
TFieldTexts Surviving(int runs) {
  return Fields({"", "", "", "1"}, {"", "", "", "", "", "2147483647"}, std::to_string(runs));
}

class Calculator : public ::testing::Test {
 protected:
  TRaster chart;
  TCalculator calculator{chart};

  // A whole Calculate at once; returns the fields as it leaves them.
  TFieldTexts Calculate(TFieldTexts fields) {
    calculator.BeginCalculate(fields);
    calculator.ContinueCalculate(calculator.RunsLeft());
    calculator.FinishCalculate();
    return fields;
  }

  std::vector<std::string> Rates() const {
    std::vector<std::string> rates;
    for (int i = 0; i <= Periods; ++i) rates.push_back(calculator.RateText(i));
    return rates;
  }
};

const std::vector<std::string> AllZero(Periods + 1, "0.0");

// From period index 2 (year 20) on, `rate`; before it "0.0".
std::vector<std::string> FromYear20(const std::string& rate) {
  std::vector<std::string> rates{"0.0", "0.0"};
  rates.resize(Periods + 1, rate);
  return rates;
}

TEST_F(Calculator, StartsWithZeroLabelsAndTheEmptyChart) {
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(calculator.RunCountText(), "0");
  EXPECT_EQ(calculator.IniPlantsText(), "0");
  EXPECT_EQ(chart.Width(), ChartWidth);
  EXPECT_EQ(chart.Height(), ChartHeight);
  EXPECT_EQ(Pixels(chart), EmptyChart(100));
}

TEST_F(Calculator, OneLargeMeshWithEmptyChangeFieldsDiesOutByYear20) {
  const TFieldTexts shown = Calculate(Dying(10));
  EXPECT_EQ(calculator.IniPlantsText(), "3162");
  EXPECT_EQ(calculator.RunCountText(), "10");
  EXPECT_EQ(Rates(), FromYear20("100.0"));
  EXPECT_EQ(calculator.Tally().ExtinctCounts[1], 0);
  EXPECT_EQ(calculator.Tally().ExtinctCounts[2], 10);
  // 3162 -> 3 -> 0: from the top at year 0 down the red line.
  EXPECT_EQ(chart.Pixel(80, 40), TGraph::Extinct);
  EXPECT_EQ(shown.Changes[0], "0") << "an empty field shows what it counted as";
  EXPECT_EQ(shown.Abundance[3], "1");
}

struct TFieldCase {
  std::string Typed;
  std::string ShownAfter;
  std::string InitialPlants;  // with one more mesh of 3162 plants in the last class
};

void PrintTo(const TFieldCase& c, std::ostream* os) { *os << '"' << c.Typed << '"'; }

class AbundanceField : public Calculator, public ::testing::WithParamInterface<TFieldCase> {};

TEST_P(AbundanceField, ReadsTheNumberAndRewritesWhatCountsAsZero) {
  const TFieldTexts shown = Calculate(Fields({GetParam().Typed, "", "", "1"}, {"", "", "", "", "", ""}, "0"));
  EXPECT_EQ(shown.Abundance[0], GetParam().ShownAfter);
  EXPECT_EQ(calculator.IniPlantsText(), GetParam().InitialPlants);
}

INSTANTIATE_TEST_SUITE_P(Texts, AbundanceField,
                         ::testing::Values(TFieldCase{"5", "5", "3177"}, TFieldCase{"  7", "  7", "3183"},
                                           TFieldCase{"+2", "+2", "3168"}, TFieldCase{"$A", "$A", "3192"},
                                           TFieldCase{"0x10", "0x10", "3210"}, TFieldCase{"-0x10", "-0x10", "3210"},
                                           TFieldCase{"5 ", "0", "3162"}, TFieldCase{"abc", "0", "3162"},
                                           TFieldCase{"2147483648", "0", "3162"}, TFieldCase{"-4", "0", "3162"},
                                           TFieldCase{"$FFFFFFFF", "0", "3162"}, TFieldCase{"１", "0", "3162"}));

// A negative count of meshes with a change counts as none, as a negative
// abundance count does: the runs are those of a 0 in that field.
struct TNegativeChange {
  const char* name;
  std::array<std::string, 6> Entered;
  std::size_t Field;
};

class NegativeChange : public ::testing::TestWithParam<TNegativeChange> {};

TEST_P(NegativeChange, CountsAsNoneAndTheFieldShowsZero) {
  const TNegativeChange& c = GetParam();
  TRaster chart;
  TCalculator negative(chart);
  TFieldTexts fields = Fields({"3", "1", "", ""}, c.Entered, "200");
  negative.BeginCalculate(fields);
  EXPECT_EQ(fields.Changes[c.Field], "0");
  EXPECT_EQ(negative.RunsLeft(), 200) << "a positive sum runs";
  negative.ContinueCalculate(negative.RunsLeft());
  negative.FinishCalculate();

  TRaster zeroChart;
  TCalculator zero(zeroChart);
  TFieldTexts zeroFields = fields;
  zero.BeginCalculate(zeroFields);
  zero.ContinueCalculate(zero.RunsLeft());
  zero.FinishCalculate();
  EXPECT_EQ(zeroFields.Changes, fields.Changes);
  for (int i = 0; i <= Periods; ++i) EXPECT_EQ(negative.RateText(i), zero.RateText(i)) << "period " << i;
  EXPECT_EQ(negative.RunCountText(), "200");
  EXPECT_EQ(Pixels(chart), Pixels(zeroChart));
  EXPECT_GT(negative.Tally().ExtinctCounts[Periods], 0) << "dying out is possible again";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NegativeChange,
    ::testing::Values(TNegativeChange{"DiedOut", {"-5", "1", "3", "4", "6", "10"}, 0},
                      TNegativeChange{"Kept", {"6", "10", "20", "30", "50", "-3"}, 5},
                      TNegativeChange{"SmallestNumber", {"6", "10", "-2147483648", "30", "50", "100"}, 2},
                      TNegativeChange{"Hexadecimal", {"6", "$FFFFFFFF", "20", "30", "50", "100"}, 1}),
    TByName());

TEST_F(Calculator, ChangeFieldsAreReadAsTheAbundanceFieldsAre) {
  const TFieldTexts shown = Calculate(Fields({"2", "", "", ""}, {"x", " 1", "1 ", "+3", "0x2", "-7"}, "1"));
  EXPECT_EQ(shown.Changes, (std::array<std::string, 6>{"0", " 1", "0", "+3", "0x2", "0"}));
  EXPECT_EQ(calculator.RunCountText(), "1");
}

struct TShare {
  int Dying;
  int Surviving;
  std::string Rate;  // for year 20 and later
};

void PrintTo(const TShare& s, std::ostream* os) { *os << s.Dying << " of " << s.Dying + s.Surviving; }

class Rounding : public Calculator, public ::testing::WithParamInterface<TShare> {};

TEST_P(Rounding, RatesAreRoundedFromTheStoredShareOverEveryCalculate) {
  Calculate(Dying(GetParam().Dying));
  Calculate(Surviving(GetParam().Surviving));
  EXPECT_EQ(calculator.RunCountText(), std::to_string(GetParam().Dying + GetParam().Surviving));
  EXPECT_EQ(Rates(), FromYear20(GetParam().Rate));
}

// 3 of 80 lies just below the half tenth once stored as a double.
INSTANTIATE_TEST_SUITE_P(Shares, Rounding,
                         ::testing::Values(TShare{1, 2, "33.3"}, TShare{2, 1, "66.7"}, TShare{1, 15, "6.3"},
                                           TShare{3, 77, "3.7"}, TShare{5, 5, "50.0"}));

TEST(CalculatorSeparator, RatesCarryTheDecimalSeparatorGiven) {
  TRaster chart;
  TCalculator calculator(chart, ",");
  EXPECT_EQ(calculator.RateText(3), "0,0");
  TFieldTexts fields = Dying(1);
  calculator.BeginCalculate(fields);
  calculator.ContinueCalculate(1);
  calculator.FinishCalculate();
  EXPECT_EQ(calculator.RateText(3), "100,0");
}

struct TRunsField {
  std::string Text;
  std::string ShownAfter;
};

class NoRuns : public Calculator, public ::testing::WithParamInterface<TRunsField> {};

TEST_P(NoRuns, EmptyOrNegativeRunCountMakesNoRunButSetsTheInitialTotal) {
  Calculate(Surviving(2));
  const TPixels before = Pixels(chart);
  const TFieldTexts shown = Calculate(Fields({"2", "0", "1", "0"}, {"", "", "", "", "", ""}, GetParam().Text));
  EXPECT_EQ(shown.Repetitions, GetParam().ShownAfter);
  EXPECT_EQ(calculator.IniPlantsText(), "322");
  EXPECT_EQ(calculator.RunCountText(), "2");
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(Pixels(chart), before);
}

INSTANTIATE_TEST_SUITE_P(Fields, NoRuns,
                         ::testing::Values(TRunsField{"", "0"}, TRunsField{"-3", "-3"}, TRunsField{"ten", "0"}));

TEST_F(Calculator, EveryFieldEmptyFailsOnTheChartsMaximumAfterRewritingTheFields) {
  Calculate(Surviving(2));
  TFieldTexts fields = Fields({"", "", "", ""}, {"", "", "", "", "", ""}, "");
  EXPECT_THROW(calculator.BeginCalculate(fields), EZeroDivide);
  EXPECT_EQ(fields.Abundance, (std::array<std::string, 4>{"0", "0", "0", "0"}));
  EXPECT_EQ(fields.Changes, (std::array<std::string, 6>{"0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(fields.Repetitions, "0");
  EXPECT_EQ(calculator.RunsLeft(), 0);
  EXPECT_EQ(calculator.IniPlantsText(), "3162") << "the labels keep what they showed";
  EXPECT_EQ(calculator.RunCountText(), "2");
  // Reset then draws the grid of the last maximum that could be set.
  calculator.Reset();
  EXPECT_EQ(Pixels(chart), EmptyChart(3162));
}

TEST_F(Calculator, TotalsTooLargeFailWithTheirMessageAndNothingRuns) {
  Calculate(Surviving(2));
  const TPixels before = Pixels(chart);
  // The message of the failure a Calculate of `fields` meets, "" for none.
  const auto failure = [this](TFieldTexts& fields) -> std::string {
    try {
      calculator.BeginCalculate(fields);
    } catch (const std::length_error& e) {
      return e.what();
    }
    return "";
  };
  TFieldTexts plants = Fields({"", "", "", "700000"}, {"", "", "", "", "", ""}, "5");
  EXPECT_EQ(failure(plants), "個体数の合計が大きすぎます");
  TFieldTexts meshes = Fields({"$7FFFFFFF", "1", "", ""}, {"", "", "", "", "", ""}, "5");
  EXPECT_EQ(failure(meshes), "メッシュ数の合計が大きすぎます");
  EXPECT_EQ(meshes.Changes[0], "0") << "rewritten before the failure";
  EXPECT_EQ(calculator.RunsLeft(), 0);
  EXPECT_EQ(calculator.RunCountText(), "2");
  EXPECT_EQ(calculator.IniPlantsText(), "3162");
  EXPECT_EQ(Pixels(chart), before);
}

const TFieldTexts Reference = Fields({"100", "50", "30", "20"}, {"6", "10", "20", "30", "50", "100"}, "3");

// What a fresh model draws for runs first .. last of the reference survey,
// over the empty chart with the grid for `gridMax`.
TPixels FreshRuns(int first, int last, std::int32_t gridMax) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(std::array<std::int64_t, 6>{7, 10, 20, 30, 50, 100});
  TPopulation population;
  TRunTally tally;
  TEmptyChart chart(gridMax);
  chart.Graph.SetYMax(74570);
  SimulateRuns(population, transition, std::array<std::int32_t, 4>{100, 50, 30, 20}, last, tally,
               [&](const TTrajectory& t) {
                 if (tally.RunCount >= first) chart.Graph.DrawSeries(chart.Raster.Canvas(), t);
               });
  return Pixels(chart.Raster);
}

TEST_F(Calculator, ResetClearsTalliesAndChartAndTheRandomSequenceRunsOn) {
  Calculate(Reference);
  calculator.Reset();
  EXPECT_EQ(calculator.RunCountText(), "0");
  EXPECT_EQ(calculator.IniPlantsText(), "0");
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(calculator.Tally().RunCount, 0);
  EXPECT_EQ(Pixels(chart), EmptyChart(74570));
  Calculate(Reference);
  EXPECT_EQ(Pixels(chart), FreshRuns(4, 6, 74570));
  EXPECT_EQ(calculator.RunCountText(), "3");
}

// The page makes a Calculate in slices; the window stops one when the user
// cancels. Neither changes which runs are made.
TEST_F(Calculator, RunsMadeInSlicesOrStoppedAreThoseOfOneGo) {
  TFieldTexts fields = Reference;
  fields.Repetitions = "10";
  calculator.BeginCalculate(fields);
  EXPECT_EQ(calculator.ContinueCalculate(1), 9);
  EXPECT_EQ(calculator.ContinueCalculate(4), 5);
  EXPECT_EQ(calculator.RunCountText(), "0") << "the labels wait for the end";
  int seen = 0;
  EXPECT_EQ(calculator.ContinueCalculate(100,
                                         [&](const TTrajectory& t) {
                                           EXPECT_EQ(t[0], 74570);
                                           return ++seen < 2;
                                         }),
            0)
      << "a false from the run stops the Calculate";
  EXPECT_EQ(seen, 2);
  calculator.FinishCalculate();
  EXPECT_EQ(calculator.RunCountText(), "7");
  EXPECT_EQ(Pixels(chart), FreshRuns(1, 7, 100));
  EXPECT_EQ(calculator.ContinueCalculate(5), 0) << "nothing is left to make";
  EXPECT_EQ(calculator.Tally().RunCount, 7);
}

}  // namespace
