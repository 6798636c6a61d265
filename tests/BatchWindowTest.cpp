// vanterra-batch reports what the window shows after a fresh start.
#include <gtest/gtest.h>

#include <QTest>
#include <array>
#include <memory>

#include "app/VanterraMain.h"
#include "app/WindowFields.h"
#include "assess/Taxon.h"
#include "platform/Bitmap.h"
#include "tests/ParamNames.h"

namespace {

struct Survey {
  const char* name;
  std::array<std::int32_t, 4> abundance;
  std::array<std::int32_t, 6> changes;
  std::int32_t runs;
};

void PrintTo(const Survey& s, std::ostream* os) { *os << s.name; }

class BatchAsWindow : public ::testing::TestWithParam<Survey> {};

TEST_P(BatchAsWindow, SameRatesAndSameChartAsAFreshCalculate) {
  const Survey& survey = GetParam();
  auto form = std::make_unique<TMainForm>();
  SetSurvey(*form, survey.abundance, survey.changes, survey.runs);
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);

  TTaxon taxon;
  taxon.Abundance = survey.abundance;
  taxon.Changes = survey.changes;
  taxon.Runs = survey.runs;
  TBitmap chart;
  const TAssessment a = AssessTaxon(taxon, false, &chart);
  const auto rates = form->RateLabels();
  for (int s = 0; s <= Periods; ++s)
    EXPECT_EQ(a.Tally.RateText(s), rates[static_cast<std::size_t>(s)]->text().toStdString())
        << "year " << YearsPerPeriod * s;
  EXPECT_EQ(std::to_string(a.InitialPlants), form->IniPlantsLbl->text().toStdString());
  EXPECT_EQ(chart.Image(), form->ChartBitmap().Image());
}

INSTANTIATE_TEST_SUITE_P(Surveys, BatchAsWindow,
                         ::testing::Values(Survey{"Reference", {100, 50, 30, 20}, {6, 10, 20, 30, 50, 100}, 300},
                                           Survey{"OneLargeMesh", {0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, 80},
                                           Survey{"SmallDeclining", {3, 1, 0, 0}, {2, 1, 1, 1, 1, 1}, 500}),
                         TByName());

}  // namespace
