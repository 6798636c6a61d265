// What the window and vanterra-batch show for a fixed set of surveys after a
// fresh start, against figures recorded from the program as it was before its
// run loop moved into the model. Any change to a draw, a rate, a pixel or a
// batch figure shows here. The charts' digests are of their lines and grid
// alone: their texts are recorded as texts, where they stand, so that a new
// font changes nothing here. VANTERRA_RECORD=1 prints the table anew.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/VanterraMain.h"
#include "app/WindowFields.h"
#include "assess/Taxon.h"
#include "calc/Calculator.h"
#include "platform/Bitmap.h"
#include "platform/Raster.h"
#include "report/AssessmentTable.h"

namespace {

struct TSurvey {
  std::array<std::int32_t, 4> Abundance;
  std::array<std::int32_t, 6> Changes;
  std::int32_t Runs;
};

// The reference survey and a spread of random ones, from a fixed generator of
// their own so that the set never changes.
std::vector<TSurvey> Surveys() {
  std::vector<TSurvey> surveys{{{100, 50, 30, 20}, {6, 10, 20, 30, 50, 100}, 2000}};
  std::uint64_t state = 20261216;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::int32_t>((state >> 33) % bound);
  };
  for (int i = 0; i < 24; ++i) {
    TSurvey s{};
    for (auto& a : s.Abundance) a = next(4) == 0 ? 0 : next(60);
    if (s.Abundance == std::array<std::int32_t, 4>{}) s.Abundance[0] = 1;
    for (auto& c : s.Changes) c = next(3) == 0 ? 0 : next(40);
    if (s.Changes == std::array<std::int32_t, 6>{}) s.Changes[5] = 1;
    s.Runs = 100 + next(1500);
    surveys.push_back(s);
  }
  return surveys;
}

std::uint64_t Fnv1a(const void* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037u;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  return hash;
}

std::string Digest(const TRaster& chart) {
  char digest[20];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(Fnv1a(
                    chart.Bits(), sizeof(std::uint32_t) * static_cast<std::size_t>(chart.Width()) * chart.Height())));
  return digest;
}

// Every text of a chart: where it stands, its size and colours, and the text.
std::string Texts(const TTextKeepingRaster& chart) {
  std::string texts;
  for (const TTextOut& t : chart.Texts()) {
    char line[80];
    std::snprintf(line, sizeof line, "%d,%d %dpx %02x%02x%02x on %02x%02x%02x ", t.X, t.Y, t.FontPixels, t.Font.Red,
                  t.Font.Green, t.Font.Blue, t.Box.Red, t.Box.Green, t.Box.Blue);
    texts += line + t.Text + "\n";
  }
  return texts;
}

// What every chart here writes, and where: the empty chart's texts.
const std::string ChartTexts =
    "380,310 24px 000066 on f0f0ff 年\n"
    "70,310 24px 000066 on f0f0ff 0\n"
    "670,310 24px 000066 on f0f0ff 100\n"
    "10,10 24px 000066 on f0f0ff 生残個体数(%)\n"
    "30,40 24px 000066 on f0f0ff 100\n";

TFieldTexts FieldsOf(const TSurvey& s) {
  TFieldTexts fields;
  for (std::size_t i = 0; i < s.Abundance.size(); ++i) fields.Abundance[i] = std::to_string(s.Abundance[i]);
  for (std::size_t i = 0; i < s.Changes.size(); ++i) fields.Changes[i] = std::to_string(s.Changes[i]);
  fields.Repetitions = std::to_string(s.Runs);
  return fields;
}

// The labels and the chart's digest after one Calculate from a fresh start,
// as the calculator under the window and the page gives them.
std::string WindowFigures(const TSurvey& s) {
  TTextKeepingRaster chart;
  TCalculator calculator(chart);
  TFieldTexts fields = FieldsOf(s);
  calculator.BeginCalculate(fields);
  calculator.ContinueCalculate(calculator.RunsLeft());
  calculator.FinishCalculate();
  EXPECT_EQ(Texts(chart), ChartTexts);
  std::string figures;
  for (int i = 0; i <= Periods; ++i) figures += calculator.RateText(i) + " ";
  return figures + calculator.RunCountText() + " " + calculator.IniPlantsText() + " " + Digest(chart);
}

// The window shows what its calculator gives: the same labels, and the same
// chart drawn with the window's fonts.
void ExpectTheWindowShowsItsCalculators(const TSurvey& s) {
  auto form = std::make_unique<TMainForm>();
  SetSurvey(*form, s.Abundance, s.Changes, s.Runs);
  form->CalcBtnClick();
  TBitmap chart;
  TCalculator calculator(chart, QLocale().decimalPoint().toStdString());
  TFieldTexts fields = FieldsOf(s);
  calculator.BeginCalculate(fields);
  calculator.ContinueCalculate(calculator.RunsLeft());
  calculator.FinishCalculate();
  for (int i = 0; i <= Periods; ++i) EXPECT_EQ(RateTexts(*form)[static_cast<std::size_t>(i)], calculator.RateText(i));
  EXPECT_EQ(form->CumRunLbl->text().toStdString(), calculator.RunCountText());
  EXPECT_EQ(form->IniPlantsLbl->text().toStdString(), calculator.IniPlantsText());
  EXPECT_TRUE(form->ChartBitmap().Image() == chart.Image()) << "the window's chart";
}

// The columns vanterra-batch has always written, up to the category; the
// ones added after it are not part of this record.
std::string LongStandingColumns(const std::string& row) {
  const std::string header = AssessmentHeader();
  const std::size_t columns =
      static_cast<std::size_t>(
          std::count(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(header.find("category")), ',')) +
      1;
  std::size_t end = 0;
  for (std::size_t i = 0; i < columns && end != std::string::npos; ++i) end = row.find(',', end == 0 ? 0 : end + 1);
  return row.substr(0, end);
}

// vanterra-batch's row and a digest of its chart for the same survey.
std::string BatchFigures(const TSurvey& s) {
  TTaxon taxon;
  taxon.Name = "t";
  taxon.Abundance = s.Abundance;
  taxon.Changes = s.Changes;
  taxon.Runs = s.Runs;
  TTextKeepingRaster chart;
  const std::string row = LongStandingColumns(AssessmentRow(taxon, AssessTaxon(taxon, false, &chart)));
  EXPECT_EQ(Texts(chart), ChartTexts);
  char digest[20];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Fnv1a(row.data(), row.size())));
  return digest + std::string(" ") + Digest(chart);
}

// Recorded before the change, one line a survey: the window's figures, then
// vanterra-batch's (the charts' digests taken again without their texts, from
// the same pictures, when the texts came to be recorded apart).
const std::vector<std::array<std::string, 2>> Recorded{
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 2000 74570 670328b4091a1f9a", "86f774d4324adea7 670328b4091a1f9a"},
    {"0.0 0.0 0.2 30.3 88.7 98.7 99.8 100.0 100.0 100.0 100.0 618 12151 6226be7a11411426",
     "81de7aa80dacf7a9 6226be7a11411426"},
    {"0.0 0.0 0.0 0.0 0.1 6.5 27.3 53.9 76.1 89.4 95.6 766 8412 c4336753b3e6f3bd", "c188c6d78c5fceeb c4336753b3e6f3bd"},
    {"0.0 0.0 0.0 0.0 1.3 26.5 64.9 86.3 95.3 97.9 99.2 746 165913 57d8fc7238fc1251",
     "3f461dfcd716e8d8 57d8fc7238fc1251"},
    {"0.0 0.0 0.0 0.0 0.3 7.2 30.6 59.9 80.3 90.5 95.7 304 175293 d29361d268f96fbe",
     "c42ea2b42490e30b d29361d268f96fbe"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 244 198689 deeb85c03fe514cd", "149d1459bf80e399 deeb85c03fe514cd"},
    {"0.0 0.0 0.0 3.1 49.5 90.4 99.2 100.0 100.0 100.0 100.0 749 173693 e366328c93db04e1",
     "8c0f7112535d39e6 e366328c93db04e1"},
    {"0.0 74.0 95.3 98.9 100.0 100.0 100.0 100.0 100.0 100.0 100.0 358 3 6df6fc5c4aa87562",
     "80a5055c7e297436 6df6fc5c4aa87562"},
    {"0.0 0.0 0.0 8.0 36.9 72.5 93.9 99.7 100.0 100.0 100.0 1357 23913 54e5a1434a5b6e81",
     "6de59ed39331d883 54e5a1434a5b6e81"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.9 2.5 7.9 18.3 33.7 668 7732 edffd8e219946745", "488f76b40924402c edffd8e219946745"},
    {"0.0 0.0 0.0 0.0 0.3 8.9 35.5 64.7 81.3 92.0 96.4 640 9933 ce83f590e53f5a02", "7a395cb35d08f928 ce83f590e53f5a02"},
    {"0.0 2.4 59.9 95.2 99.5 99.9 100.0 100.0 100.0 100.0 100.0 1047 3934 0185e45c982fa651",
     "fe3d916cd7d94a5f 0185e45c982fa651"},
    {"0.0 0.0 0.0 0.0 0.0 0.3 4.0 20.5 44.1 68.0 83.2 322 153588 a96a3ccaf7a92ae2",
     "6f30cbbbf6e5192e a96a3ccaf7a92ae2"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 2.8 12.7 181 89513 3ec656279426b69e", "11b1df916e421fb5 3ec656279426b69e"},
    {"0.0 0.0 0.0 0.0 0.0 3.2 17.7 39.5 62.7 80.4 93.0 474 72724 5adfa1b466e14741",
     "612222fde14685a2 5adfa1b466e14741"},
    {"0.0 0.0 0.0 0.0 0.4 9.6 41.6 71.4 87.7 94.8 98.4 562 186601 4beebf11a7d31c15",
     "2f9a3438f8bdfc62 4beebf11a7d31c15"},
    {"0.0 0.0 0.0 0.0 0.0 1.5 14.2 43.1 69.8 85.9 94.1 1230 131261 0c239536590bebe6",
     "2f47214b2111ba8c 0c239536590bebe6"},
    {"0.0 0.0 0.0 0.0 0.2 4.7 26.2 54.3 74.6 86.4 93.6 1309 188089 505fcf9f50429c9e",
     "0d4b39cf41efc148 505fcf9f50429c9e"},
    {"0.0 0.0 1.7 15.3 39.5 60.4 79.3 89.7 95.7 98.0 99.0 962 4424 e4c18761aa67a0ce",
     "4068c88b1e53ca13 e4c18761aa67a0ce"},
    {"0.0 0.0 0.0 6.6 34.0 67.3 85.7 95.1 98.7 100.0 100.0 391 10441 daa764bee2389c9d",
     "ca5381f6b9148fd6 daa764bee2389c9d"},
    {"0.0 0.0 0.4 20.3 64.3 89.2 97.2 99.2 99.7 99.9 99.9 1449 25674 1bdd0c06ea886489",
     "8beb905799e94ebf 1bdd0c06ea886489"},
    {"0.0 0.0 0.0 10.7 61.0 92.1 99.2 99.9 100.0 100.0 100.0 849 146690 4fb7648b9eaa6f35",
     "f32f5fec7e3aa7a4 4fb7648b9eaa6f35"},
    {"0.0 0.0 0.0 0.1 9.7 37.1 65.9 84.0 93.9 97.7 98.7 1078 25249 4de4c93340d5453a",
     "38e23ec917a48255 4de4c93340d5453a"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 1377 124256 2ad9faf9200e4649", "eac65802f085209d 2ad9faf9200e4649"},
    {"0.0 0.0 0.0 0.2 8.9 42.7 80.2 96.5 99.4 99.8 99.9 1146 175949 70f6420da8c5c8a9",
     "c2f25ce5ba44fe65 70f6420da8c5c8a9"},
};

TEST(UnchangedResults, WindowAndBatchShowWhatTheyShowedBefore) {
  const std::vector<TSurvey> surveys = Surveys();
  if (std::getenv("VANTERRA_RECORD") != nullptr) {
    TTextKeepingRaster chart;
    const TCalculator calculator(chart);
    std::printf("%s", Texts(chart).c_str());
    for (const TSurvey& s : surveys)
      std::printf("    {\"%s\", \"%s\"},\n", WindowFigures(s).c_str(), BatchFigures(s).c_str());
    GTEST_SKIP() << "recorded";
  }
  ASSERT_EQ(Recorded.size(), surveys.size());
  for (std::size_t i = 0; i < surveys.size(); ++i) {
    EXPECT_EQ(WindowFigures(surveys[i]), Recorded[i][0]) << "the window, survey " << i;
    EXPECT_EQ(BatchFigures(surveys[i]), Recorded[i][1]) << "vanterra-batch, survey " << i;
  }
  // The window as its calculator, on a few of them: the whole window is slow to make.
  for (std::size_t i = 0; i < surveys.size(); i += 8) {
    SCOPED_TRACE(i);
    ExpectTheWindowShowsItsCalculators(surveys[i]);
  }
}

}  // namespace
