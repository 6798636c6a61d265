// The red list of a front end that reads slice by slice and assesses on
// workers of its own (the page's view) against vanterra-batch on the same
// files (tests/red-lists): the same table byte for byte (also as --excel
// writes it), the same lines on standard error, the same fault for a file
// that cannot be read; the same whether its bytes come whole or in slices
// and whatever the order the assessments come back in; and no more than the
// first thousand messages kept of a file of bad rows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/RedListAssessment.h"
#include "report/AssessmentTable.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TSaid {
  int Status = 0;
  std::string Out;
  std::string Err;
};

// What vanterra-batch says of the file, named as the page names it (by its
// name alone), with its defaults (and `options`).
TSaid Program(const fs::path& file, const fs::path& work, const std::string& options = "") {
  const std::string command = "cd '" + file.parent_path().string() + "' && '" VANTERRA_BATCH_PROGRAM "' --quiet " +
                              options + " '" + file.filename().string() + "' >'" + (work / "out").string() + "' 2>'" +
                              (work / "err").string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(work / "out"), Read(work / "err")};
}

// How the list's taxa are assessed: each as it is read, or all handed out
// first (as to workers) and their rows given back, through bytes as between
// workers, last taxon first.
enum class TWorkers { Here, ElsewhereLastFirst };

// The same as the list says it, its bytes added in slices of `slice`.
TSaid Stepwise(const fs::path& file, std::size_t slice, TWorkers workers, std::string* excel = nullptr) {
  const std::string bytes = Read(file);
  TEncodingGuess guess;
  for (std::size_t at = 0; at < bytes.size(); at += slice) guess.Add(std::string_view(bytes).substr(at, slice));
  TRedListAssessment list(file.filename().string(), guess.Found());
  std::vector<TListedTaxon> handedOut;
  const auto assess = [&] {
    if (workers == TWorkers::Here) {
      while (list.AssessNext()) {
      }
      return;
    }
    while (std::optional<TListedTaxon> next = list.NextTaxon())
      handedOut.push_back({next->Index, TaxonFromBytes(TaxonBytes(next->Taxon))});
  };
  for (std::size_t at = 0; at < bytes.size(); at += slice) {
    list.Add(std::string_view(bytes).substr(at, slice));
    assess();
  }
  list.Close();
  assess();
  std::reverse(handedOut.begin(), handedOut.end());
  for (const TListedTaxon& taxon : handedOut)
    list.Assessed(taxon.Index, RowFromBytes(RowBytes(AssessRow(taxon.Taxon))));
  EXPECT_TRUE(list.ReadAll());
  EXPECT_EQ(list.TaxaAssessed(), list.TaxaRead());
  EXPECT_EQ(list.MessagesLeftOut(), 0U);
  TSaid said;
  for (const std::string& line : list.Messages()) said.Err += line + "\n";
  if (!list.Failure().empty()) {
    said.Err += "vanterra-batch: " + list.Failure() + "\n(see vanterra-batch --help)\n";
    said.Status = 2;
    return said;
  }
  said.Out = list.Table();
  if (excel != nullptr) *excel = list.ExcelTable();
  said.Status = list.FailedRows() > 0 ? 1 : 0;
  return said;
}

TEST(RedListAssessment, SaysWhatTheProgramSaysOfEveryFile) {
  const fs::path work = fs::temp_directory_path() / ("vanterra-red-lists-" + std::to_string(getpid()));
  fs::create_directories(work);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(VANTERRA_RED_LISTS)) {
    const TSaid program = Program(entry.path(), work);
    const struct {
      std::size_t Slice;
      TWorkers Workers;
    } ways[] = {{std::size_t{1} << 20, TWorkers::Here}, {5, TWorkers::Here}, {7, TWorkers::ElsewhereLastFirst}};
    for (const auto& way : ways) {
      const TSaid stepwise = Stepwise(entry.path(), way.Slice, way.Workers);
      const std::string what = entry.path().filename().string() + " in slices of " + std::to_string(way.Slice) +
                               (way.Workers == TWorkers::Here ? "" : ", assessed last first");
      EXPECT_EQ(stepwise.Status, program.Status) << what;
      EXPECT_EQ(stepwise.Out, program.Out) << what;
      EXPECT_EQ(stepwise.Err, program.Err) << what;
    }
    ++files;
  }
  EXPECT_GE(files, 10);
  fs::remove_all(work);
}

// The table for a spreadsheet is the program's --excel table, also where a
// taxon's name would be read as a formula.
TEST(RedListAssessment, GivesTheProgramsExcelTable) {
  const fs::path work = fs::temp_directory_path() / ("vanterra-excel-" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path file = work / "formulas.csv";
  std::ofstream(file, std::ios::binary) << "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n"
                                           "\"=HYPERLINK(\"\"x\"\")\",1,0,0,0,1,0,0,0,0,1,50\n"
                                           "@SUM(1+1),2,0,0,0,1,0,0,0,0,1,50\n"
                                           "-Lilium,3,0,0,0,1,0,0,0,0,1,50\n"
                                           "Plain,4,0,0,0,1,0,0,0,0,1,50\n";
  const TSaid program = Program(file, work, "--excel");
  std::string excel;
  Stepwise(file, 9, TWorkers::ElsewhereLastFirst, &excel);
  EXPECT_EQ(program.Status, 0);
  EXPECT_EQ(excel, program.Out);
  EXPECT_NE(excel.find("\r\n\"'=HYPERLINK"), std::string::npos);
  fs::remove_all(work);
}

// A file of bad rows: the first thousand messages in line order and the
// count of the rest, the failures of an assessment among them by line.
TEST(RedListAssessment, KeepsTheFirstThousandMessages) {
  std::string bytes = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6\nFirst,1,0,0,0,1,0,0,0,0,1\n";
  const int badRows = 5000;
  for (int i = 0; i < badRows; ++i) bytes += "Bad,x,0,0,0,1,0,0,0,0,1\n";
  TRedListAssessment list("bad.csv", FindEncoding(bytes));
  list.Add(bytes);
  list.Close();
  const std::optional<TListedTaxon> first = list.NextTaxon();
  ASSERT_TRUE(first.has_value());
  list.Assessed(first->Index, {2, {}, "not enough memory"});
  const std::vector<std::string> messages = list.Messages();
  ASSERT_EQ(messages.size(), TRedListAssessment::MessageLimit);
  EXPECT_EQ(messages[0], "bad.csv:2: not enough memory");
  EXPECT_EQ(messages[1].substr(0, 10), "bad.csv:3:");
  EXPECT_EQ(messages.back().substr(0, 13), "bad.csv:1001:");
  EXPECT_EQ(list.MessagesLeftOut(), std::size_t{badRows + 1} - TRedListAssessment::MessageLimit);
  EXPECT_EQ(list.FailedRows(), std::size_t{badRows + 1});
  EXPECT_EQ(list.Table(), AssessmentHeader() + "\n");
}

// Rows come as they are assessed, in whatever order; a list stopped part way
// keeps the unbroken start of it, so that its table is the whole list's first rows.
TEST(RedListAssessment, ShowsRowsAsTheyComeAndKeepsTheUnbrokenStartOfAStoppedList) {
  TRedListAssessment list("list.csv", TFoundEncoding{TEncoding::Utf8, false}, 20);
  list.Add(
      "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6\nA,3,0,0,0,1,0,0,0,0,1\nB,3,0,0,0,1,0,0,0,0,1\nC,3,0,0,0,1,0,0,0,0,1\n");
  list.Close();
  std::vector<TListedTaxon> taxa;
  while (std::optional<TListedTaxon> next = list.NextTaxon()) taxa.push_back(std::move(*next));
  ASSERT_EQ(taxa.size(), 3u);
  for (std::size_t i : {2u, 0u}) list.Assessed(taxa[i].Index, AssessRow(taxa[i].Taxon, 0));
  const auto rows = list.TakeAssessed();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, 2u);
  EXPECT_EQ(rows[1].first, 0u);
  EXPECT_EQ(rows[1].second.front(), "A");
  EXPECT_TRUE(list.TakeAssessed().empty()) << "each row is given once";
  EXPECT_EQ(list.Cells().size(), 3u) << "the header and A and C before the stop";
  EXPECT_EQ(list.KeepUnbrokenStart(), 1u);
  const auto cells = list.Cells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].front(), "A");
}

}  // namespace
