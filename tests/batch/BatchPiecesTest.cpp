// The pieces of vanterra-batch in-process: its options, picture names,
// table columns and summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assess/Criteria.h"
#include "assess/Taxon.h"
#include "batch/BatchOptions.h"
#include "batch/PictureNames.h"
#include "report/AssessmentTable.h"
#include "report/ListSummary.h"

namespace {

namespace fs = std::filesystem;

TBatchOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vanterra-batch");
  return ParseBatchOptions(static_cast<int>(args.size()), args.data());
}

TEST(BatchOptions, ValuesSpacedGluedOrAfterEquals) {
  const TBatchOptions spaced =
      Parse({"-j", "3", "--runs", "70", "--draws", "0", "--protection-success", "0.25", "-o", "t.csv", "list.csv"});
  const TBatchOptions glued =
      Parse({"-j3", "--runs=70", "--draws=0", "--protection-success=.25", "-ot.csv", "list.csv"});
  for (const TBatchOptions& o : {spaced, glued}) {
    EXPECT_EQ(o.Action, TBatchOptions::TAction::Run);
    EXPECT_EQ(o.Jobs, 3u);
    EXPECT_EQ(o.Runs, 70);
    EXPECT_EQ(o.Draws, 0);
    EXPECT_EQ(o.ProtectionSuccess, 0.25);
    EXPECT_EQ(o.Output, "t.csv");
    EXPECT_EQ(o.Input, "list.csv");
  }
  const TBatchOptions defaults = Parse({"-"});
  EXPECT_EQ(defaults.Runs, DefaultRunsPerTaxon);
  EXPECT_EQ(defaults.Draws, DefaultDraws);
  EXPECT_EQ(defaults.ProtectionSuccess, DefaultProtectionSuccess);
  EXPECT_GE(defaults.Jobs, 1u);
}

TEST(BatchOptions, HelpAndVersionEndTheReading) {
  EXPECT_EQ(Parse({"--help", "--frobnicate"}).Action, TBatchOptions::TAction::Help);
  EXPECT_EQ(Parse({"--version"}).Action, TBatchOptions::TAction::Version);
  EXPECT_NE(BatchUsageText().find("(default 10000)"), std::string::npos) << "the defaults in the text";
  EXPECT_NE(BatchUsageText().find("(default 1000;"), std::string::npos);
}

TEST(BatchOptions, MistakesAreUsageErrors) {
  for (const std::vector<const char*>& args :
       std::vector<std::vector<const char*>>{{"--frobnicate", "x"},
                                             {"-j", "0", "x"},
                                             {"--runs"},
                                             {"a", "b"},
                                             {},
                                             {"--quiet=1", "x"},
                                             {"-o", "", "x"},
                                             {"--draws", "100001", "x"},
                                             {"--draws=2147483647", "x"},
                                             {"--protection-success", "1.5", "x"},
                                             {"--protection-success", "-0.1", "x"},
                                             {"--protection-success", "half", "x"},
                                             {"--protection-success", "nan", "x"}})
    EXPECT_THROW(Parse(args), TUsageError) << args.size();
  EXPECT_EQ(Parse({"--draws", "100000", "x"}).Draws, 100000) << "the most draws";
  try {
    Parse({"--draws", "100001", "x"});
  } catch (const TUsageError& e) {
    EXPECT_STREQ(e.what(), "--draws takes at most 100000");
  }
}

class PictureNamer : public ::testing::Test {
 protected:
  // A folder of the test's own: ctest runs the tests side by side, and other
  // builds' tests may run beside them.
  fs::path dir = fs::temp_directory_path() / ("vanterra-picture-names-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PictureNamer, KindsInOneFolderKeepDistinctNames) {
  TPictureNamer namer({{"chart", (dir / "p").string()}, {"curves", (dir / "." / "p").string()}});
  EXPECT_EQ(namer.Name("chart", "A").filename(), "A.png");
  EXPECT_EQ(namer.Name("curves", "A").filename(), "A-2.png");
  EXPECT_EQ(namer.Name("chart", "A-2").filename(), "A-2-2.png") << "a taxon named like a picture";
  EXPECT_TRUE(fs::is_directory(dir / "p"));
}

TEST_F(PictureNamer, KindsInTheirOwnFoldersKeepTheTaxonsName) {
  TPictureNamer namer({{"chart", (dir / "charts").string()}, {"curves", (dir / "curves").string()}});
  EXPECT_EQ(namer.Name("chart", "A/B"), dir / "charts" / "A_B.png");
  EXPECT_EQ(namer.Name("curves", "A/B"), dir / "curves" / "A_B.png");
  EXPECT_EQ(namer.Name("curves", "A_B"), dir / "curves" / "A_B-2.png");
}

// A report's pages share the names of the charts beside them and keep clear
// of the report's own index.
TEST_F(PictureNamer, ReportPagesTakeTheirExtensionAndLeaveTheIndexAlone) {
  TPictureNamer namer({{"chart", (dir / "r").string()}, {"report", (dir / "r").string(), ".html"}});
  namer.Reserve("report", "index");
  EXPECT_EQ(namer.Name("report", "index").filename(), "index-2.html");
  EXPECT_EQ(namer.Name("chart", "index").filename(), "index-3.png");
  EXPECT_EQ(namer.Name("report", "A").filename(), "A.html");
}

// Names one file on a file system that ignores case or normalisation (a
// FAT stick, an SMB share, macOS) are told apart, the index's too.
TEST_F(PictureNamer, NamesAFileSystemTakesForOneAreToldApart) {
  TPictureNamer namer({{"chart", (dir / "r").string()}, {"report", (dir / "r").string(), ".html"}});
  namer.Reserve("report", "index");
  std::vector<std::string> given;
  for (const char* taxon : {"Abc", "abc", "ABC", "INDEX", "\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m", "abc-2"})
    given.push_back(namer.Name("report", taxon).filename().string());
  EXPECT_EQ(given,
            (std::vector<std::string>{"Abc.html", "abc-2.html", "ABC-3.html", "INDEX-2.html", "\u00C5ngstr\u00F6m.html",
                                      "A\u030Angstro\u0308m-2.html", "abc-2-2.html"}));
  EXPECT_EQ(namer.Name("chart", "aBC").filename(), "aBC-4.png");
}

TEST(BatchOptions, TheCommandLineIsKeptAsAShellReadsIt) {
  EXPECT_EQ(Parse({"--report", "my reports", "-j2", "it's.csv"}).CommandLine,
            "vanterra-batch --report 'my reports' -j2 'it'\\''s.csv'");
  EXPECT_EQ(Parse({"--report", "r", "x.csv"}).ReportDir, "r");
}

TEST_F(PictureNamer, AFolderThatCannotBeMadeIsSaid) {
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "in the way";
  EXPECT_THROW(TPictureNamer({{"chart", (dir / "file" / "charts").string()}}), std::runtime_error);
}

TEST(AssessmentColumns, NameEveryCellOnce) {
  std::set<std::string> names;
  for (const TTableColumn& column : AssessmentColumns()) EXPECT_TRUE(names.insert(column.Name).second) << column.Name;
  EXPECT_EQ(AssessmentHeader(), CsvLine(AssessmentHeaderCells()));
  EXPECT_EQ(CsvLine({"a", "b,c", "say \"hi\"", ""}), "a,\"b,c\",\"say \"\"hi\"\"\",");
}

// A front end that keeps values (the R package) reads each cell as its
// column's kind says: a taxon with every optional value given and one
// without, so that empty cells are met too.
TEST(AssessmentColumns, CellsReadAsTheirKindSays) {
  std::set<std::string> categories{ThreatCategories.begin(), ThreatCategories.end()};
  categories.insert(NationalNt.Category);
  categories.insert("DD");
  for (const std::optional<double> generation : {std::optional<double>{}, std::optional<double>{8.5}}) {
    TTaxon taxon;
    taxon.Name = "t";
    taxon.Abundance = {12, 5, 2, 0};
    taxon.Changes = {3, 1, 2, 4, 6, 9};
    taxon.Unknown = generation ? 2 : 0;
    taxon.Runs = 100;
    taxon.GenerationYears = generation;
    taxon.Line = 2;
    const TAssessment assessment = AssessTaxon(taxon, false, nullptr, 20);
    for (const TTableColumn& column : AssessmentColumns()) {
      const std::string cell = column.Cell(taxon, assessment);
      const char* const end = cell.data() + cell.size();
      switch (column.Kind) {
        case TCellKind::Count: {
          int count = 0;
          EXPECT_TRUE(cell.empty() || std::from_chars(cell.data(), end, count).ptr == end)
              << column.Name << ": " << cell;
          break;
        }
        case TCellKind::Number: {
          ASSERT_TRUE(column.Value) << column.Name;
          const double value = column.Value(taxon, assessment);
          double number = 0;
          if (std::isnan(value)) {
            EXPECT_TRUE(cell.empty()) << column.Name << ": " << cell;
          } else if (std::isinf(value)) {
            // No bound: empty, or what it means (">1000" years).
            EXPECT_TRUE(cell.empty() || std::from_chars(cell.data(), end, number).ptr != end)
                << column.Name << ": " << cell;
          } else {
            ASSERT_TRUE(std::from_chars(cell.data(), end, number).ptr == end) << column.Name << ": " << cell;
            // The text rounds the value: to tenths at the coarsest (plants,
            // the window's rates), to 6 significant digits elsewhere.
            EXPECT_LE(std::fabs(number - value), 0.05 + 5e-6 * std::fabs(value)) << column.Name << ": " << cell;
          }
          break;
        }
        case TCellKind::Category:
          EXPECT_TRUE(categories.contains(cell)) << column.Name << ": " << cell;
          break;
        case TCellKind::Text:
          break;
      }
    }
  }
}

TEST(BatchSummary, FailuresInLineOrderThenTheCounts) {
  TListSummary summary;
  EXPECT_FALSE(summary.AnyFailed());
  summary.Failed({5, "late"});
  summary.Assessed("CR", "EN");
  summary.Failed({2, "early"});
  summary.Failed({5, "later on the same line"});
  summary.Assessed("-", "NT");
  EXPECT_EQ(summary.FailureLines("f.csv"),
            (std::vector<std::string>{"f.csv:2: early", "f.csv:5: late", "f.csv:5: later on the same line"}));
  EXPECT_EQ(summary.CountsText(),
            "vanterra-batch: 2 taxa assessed, 3 rows failed; CR 1, EN 0, VU 0, NT 0, - 1; criterion E: CR 0, EN 1, "
            "VU 0, NT 1, - 0")
      << "the listed categories first, criterion E's after them";
  TListSummary one;
  one.Assessed("EN", "EN");
  one.Failed({1, "x"});
  EXPECT_EQ(one.CountsText(),
            "vanterra-batch: 1 taxon assessed, 1 row failed; CR 0, EN 1, VU 0, NT 0, - 0; criterion E: CR 0, EN 1, "
            "VU 0, NT 0, - 0");
}

TEST(BatchSummary, ProtectionCountsTheThreatenedTaxaAlone) {
  TListSummary summary;
  summary.Assessed("CR", "CR");
  summary.Protection("CR", "VU", "3");  // stays threatened; 3 meshes more move it
  summary.Protection("VU", "-", "0");   // leaves under the given protection
  summary.Protection("EN", "EN", "");   // no choice moves it
  summary.Protection("NT", "-", "");    // not listed threatened
  summary.Protection("DD", "-", "");
  EXPECT_EQ(summary.CountsText(),
            "vanterra-batch: 1 taxon assessed, 0 rows failed; CR 1, EN 0, VU 0, NT 0, - 0; criterion E: CR 1, EN 0, "
            "VU 0, NT 0, - 0; under protection 1 of 3 taxa listed threatened leave the threatened categories; 3 meshes "
            "more in all would move 2 of them a "
            "step down");
}

TEST(RowFailureOf, SaysEachKindOfFault) {
  EXPECT_EQ(RowFailureOf([] {}), "");
  EXPECT_EQ(RowFailureOf([] { throw TRowError("a2", "too many"); }), "column a2: too many");
  EXPECT_EQ(RowFailureOf([] { throw std::bad_alloc(); }), "not enough memory");
  EXPECT_EQ(RowFailureOf([] { throw std::runtime_error("cannot write x"); }), "cannot write x");
  EXPECT_EQ(RowFailureOf([] { throw 3; }), "failed for a reason unknown");
}

}  // namespace
