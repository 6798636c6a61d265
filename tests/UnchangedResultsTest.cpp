// What the window and vanterra-batch show for a fixed set of surveys after a
// fresh start, against figures recorded from the program as it was before its
// run loop moved into the model. Any change to a draw, a rate, a pixel or a
// batch figure shows here. VANTERRA_RECORD=1 prints the table anew.
#include <gtest/gtest.h>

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
#include "batch/AssessmentTable.h"
#include "batch/Taxon.h"
#include "platform/Bitmap.h"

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

// The window's labels and a digest of its raster, after one Calculate.
std::string WindowFigures(const TSurvey& s) {
  auto form = std::make_unique<TMainForm>();
  SetSurvey(*form, s.Abundance, s.Changes, s.Runs);
  form->CalcBtnClick();
  std::string figures;
  for (const std::string& rate : RateTexts(*form)) figures += rate + " ";
  figures += form->CumRunLbl->text().toStdString() + " " + form->IniPlantsLbl->text().toStdString();
  const QImage& image = form->ChartBitmap().Image();
  char digest[40];
  std::snprintf(
      digest, sizeof digest, " %016llx",
      static_cast<unsigned long long>(Fnv1a(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()))));
  return figures + digest;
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
  TBitmap chart;
  const std::string row = LongStandingColumns(AssessmentRow(taxon, AssessTaxon(taxon, false, &chart)));
  const QImage& image = chart.Image();
  char digest[40];
  std::snprintf(
      digest, sizeof digest, "%016llx %016llx", static_cast<unsigned long long>(Fnv1a(row.data(), row.size())),
      static_cast<unsigned long long>(Fnv1a(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()))));
  return digest;
}

// Recorded before the change, one line a survey: the window's figures, then
// vanterra-batch's.
const std::vector<std::array<std::string, 2>> Recorded{
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 2000 74570 21c52357b7b9965a", "86f774d4324adea7 21c52357b7b9965a"},
    {"0.0 0.0 0.2 30.3 88.7 98.7 99.8 100.0 100.0 100.0 100.0 618 12151 880bf3eef1f6fdce",
     "81de7aa80dacf7a9 880bf3eef1f6fdce"},
    {"0.0 0.0 0.0 0.0 0.1 6.5 27.3 53.9 76.1 89.4 95.6 766 8412 fac3254d0a50b6fd", "c188c6d78c5fceeb fac3254d0a50b6fd"},
    {"0.0 0.0 0.0 0.0 1.3 26.5 64.9 86.3 95.3 97.9 99.2 746 165913 acbaea1eae5de3d1",
     "3f461dfcd716e8d8 acbaea1eae5de3d1"},
    {"0.0 0.0 0.0 0.0 0.3 7.2 30.6 59.9 80.3 90.5 95.7 304 175293 24ebc62da196629e",
     "c42ea2b42490e30b 24ebc62da196629e"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 244 198689 2ae332711fdfd229", "149d1459bf80e399 2ae332711fdfd229"},
    {"0.0 0.0 0.0 3.1 49.5 90.4 99.2 100.0 100.0 100.0 100.0 749 173693 315ff309b907167d",
     "8c0f7112535d39e6 315ff309b907167d"},
    {"0.0 74.0 95.3 98.9 100.0 100.0 100.0 100.0 100.0 100.0 100.0 358 3 2f9a64bd6c43bbc2",
     "80a5055c7e297436 2f9a64bd6c43bbc2"},
    {"0.0 0.0 0.0 8.0 36.9 72.5 93.9 99.7 100.0 100.0 100.0 1357 23913 08396483a3f7bdb1",
     "6de59ed39331d883 08396483a3f7bdb1"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.9 2.5 7.9 18.3 33.7 668 7732 7dfd65fb784c809d", "488f76b40924402c 7dfd65fb784c809d"},
    {"0.0 0.0 0.0 0.0 0.3 8.9 35.5 64.7 81.3 92.0 96.4 640 9933 ffffd3e4b257fa4a", "7a395cb35d08f928 ffffd3e4b257fa4a"},
    {"0.0 2.4 59.9 95.2 99.5 99.9 100.0 100.0 100.0 100.0 100.0 1047 3934 bfa079ba2aa27cd5",
     "fe3d916cd7d94a5f bfa079ba2aa27cd5"},
    {"0.0 0.0 0.0 0.0 0.0 0.3 4.0 20.5 44.1 68.0 83.2 322 153588 21907814d1f2f122",
     "6f30cbbbf6e5192e 21907814d1f2f122"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 2.8 12.7 181 89513 760f4e45920c2dce", "11b1df916e421fb5 760f4e45920c2dce"},
    {"0.0 0.0 0.0 0.0 0.0 3.2 17.7 39.5 62.7 80.4 93.0 474 72724 385c7ec5352e8bf9",
     "612222fde14685a2 385c7ec5352e8bf9"},
    {"0.0 0.0 0.0 0.0 0.4 9.6 41.6 71.4 87.7 94.8 98.4 562 186601 7ed0cdd9676ac855",
     "2f9a3438f8bdfc62 7ed0cdd9676ac855"},
    {"0.0 0.0 0.0 0.0 0.0 1.5 14.2 43.1 69.8 85.9 94.1 1230 131261 a00bd45e81fb4bb6",
     "2f47214b2111ba8c a00bd45e81fb4bb6"},
    {"0.0 0.0 0.0 0.0 0.2 4.7 26.2 54.3 74.6 86.4 93.6 1309 188089 aa3872dbaa2d5e7e",
     "0d4b39cf41efc148 aa3872dbaa2d5e7e"},
    {"0.0 0.0 1.7 15.3 39.5 60.4 79.3 89.7 95.7 98.0 99.0 962 4424 16ebac503a0fcfde",
     "4068c88b1e53ca13 16ebac503a0fcfde"},
    {"0.0 0.0 0.0 6.6 34.0 67.3 85.7 95.1 98.7 100.0 100.0 391 10441 60a405634c79ccfd",
     "ca5381f6b9148fd6 60a405634c79ccfd"},
    {"0.0 0.0 0.4 20.3 64.3 89.2 97.2 99.2 99.7 99.9 99.9 1449 25674 08eb1b9895566bd1",
     "8beb905799e94ebf 08eb1b9895566bd1"},
    {"0.0 0.0 0.0 10.7 61.0 92.1 99.2 99.9 100.0 100.0 100.0 849 146690 36124ed6c2a8b1f1",
     "f32f5fec7e3aa7a4 36124ed6c2a8b1f1"},
    {"0.0 0.0 0.0 0.1 9.7 37.1 65.9 84.0 93.9 97.7 98.7 1078 25249 ed637b8c9864d9b2",
     "38e23ec917a48255 ed637b8c9864d9b2"},
    {"0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 1377 124256 db1bf4d2103bbe71", "eac65802f085209d db1bf4d2103bbe71"},
    {"0.0 0.0 0.0 0.2 8.9 42.7 80.2 96.5 99.4 99.8 99.9 1146 175949 ae42b0b1bc2cde31",
     "c2f25ce5ba44fe65 ae42b0b1bc2cde31"},
};

TEST(UnchangedResults, WindowAndBatchShowWhatTheyShowedBefore) {
  const std::vector<TSurvey> surveys = Surveys();
  if (std::getenv("VANTERRA_RECORD") != nullptr) {
    for (const TSurvey& s : surveys)
      std::printf("    {\"%s\", \"%s\"},\n", WindowFigures(s).c_str(), BatchFigures(s).c_str());
    GTEST_SKIP() << "recorded";
  }
  ASSERT_EQ(Recorded.size(), surveys.size());
  for (std::size_t i = 0; i < surveys.size(); ++i) {
    EXPECT_EQ(WindowFigures(surveys[i]), Recorded[i][0]) << "the window, survey " << i;
    EXPECT_EQ(BatchFigures(surveys[i]), Recorded[i][1]) << "vanterra-batch, survey " << i;
  }
}

}  // namespace
