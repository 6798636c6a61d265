// vanterra-batch --report on the project's red lists: every number a page
// or the index shows of the table's is the table's cell, every assessed row
// has its page and every failed row its line in the index.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "redlist/Csv.h"
#include "tests/ReportPages.h"

namespace {

namespace fs = std::filesystem;

// The table: its header and rows, each cell by column.
struct TTable {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;

  const std::string& Cell(std::size_t row, const std::string& column) const {
    const auto at = std::find(Header.begin(), Header.end(), column);
    EXPECT_NE(at, Header.end()) << column;
    return Rows.at(row).at(static_cast<std::size_t>(at - Header.begin()));
  }
};

TTable ReadTable(const std::string& text) {
  TTable table;
  TCsvReader reader(text);
  TCsvRecord record;
  while (reader.Next(record)) {
    if (table.Header.empty())
      table.Header = record.Fields;
    else
      table.Rows.push_back(record.Fields);
  }
  return table;
}

void ExpectCellsOfRow(const TMarkedCells& cells, const TTable& table, std::size_t row, const std::string& what) {
  EXPECT_FALSE(cells.empty()) << what;
  for (const auto& [column, value] : cells) EXPECT_EQ(value, table.Cell(row, column)) << what << ": " << column;
}

// The rows standard error says failed: "FILE:LINE: what", not a warning.
std::size_t FailedRows(const std::string& err) {
  std::size_t rows = 0;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.find(": warning: ") == std::string::npos && !line.starts_with("vanterra-batch: ")) ++rows;
  return rows;
}

TEST(ReportProgram, ShowsTheTablesNumbersForEveryTaxonOfTheRedLists) {
  const fs::path work = fs::temp_directory_path() / ("vanterra-reports-" + std::to_string(getpid()));
  int reported = 0;
  for (const auto& entry : fs::directory_iterator(VANTERRA_RED_LISTS)) {
    const std::string name = entry.path().filename().string();
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string command = "'" VANTERRA_BATCH_PROGRAM "' --quiet -j 2 --runs 300 --draws 50 --report '" +
                                (work / "report").string() + "' -o '" + (work / "table.csv").string() + "' '" +
                                entry.path().string() + "' 2>'" + (work / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << name;
    if (WEXITSTATUS(status) == 2) {  // a file that cannot be read as a red list: no report
      EXPECT_FALSE(fs::exists(work / "report" / "index.html")) << name;
      continue;
    }
    const TTable table = ReadTable(ReadWhole(work / "table.csv"));
    std::vector<std::string> pages;
    for (const auto& page : fs::directory_iterator(work / "report"))
      if (page.path().extension() == ".html" && page.path().filename() != "index.html")
        pages.push_back(ReadWhole(page.path()));
    EXPECT_EQ(pages.size(), table.Rows.size()) << name << ": a page for each assessed row, none for a failed one";
    for (const std::string& page : pages) {
      const TMarkedCells cells = MarkedCells(page);
      const auto line = std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.first == "line"; });
      ASSERT_NE(line, cells.end()) << name;
      std::size_t row = 0;
      while (row < table.Rows.size() && table.Cell(row, "line") != line->second) ++row;
      ASSERT_LT(row, table.Rows.size()) << name << " line " << line->second;
      ExpectCellsOfRow(cells, table, row, name + " line " + line->second);
    }

    // The index: the assessed rows in line order, as the table has them, and each failed row.
    const std::string index = ReadWhole(work / "report" / "index.html");
    std::vector<std::size_t> starts;
    for (std::size_t at = index.find("<tr", index.find("<tbody>")); at != std::string::npos;
         at = index.find("<tr", at + 1))
      starts.push_back(at);
    starts.push_back(index.find("</tbody>"));
    std::size_t assessed = 0, failed = 0;
    for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
      if (index.compare(starts[r], 18, "<tr class=\"failed\"") == 0) {
        ++failed;
        continue;
      }
      ASSERT_LT(assessed, table.Rows.size()) << name;
      ExpectCellsOfRow(MarkedCells(index, starts[r], starts[r + 1]), table, assessed,
                       name + " index row " + std::to_string(assessed));
      ++assessed;
    }
    EXPECT_EQ(assessed, table.Rows.size()) << name;
    EXPECT_EQ(failed, FailedRows(ReadWhole(work / "err"))) << name << ": a line for every row said to fail";
    reported += table.Rows.empty() ? 0 : 1;
  }
  EXPECT_GE(reported, 4);
  fs::remove_all(work);
}

// A page that cannot be written fails the run (said on its row's line, and
// among the row's warnings in the table): the index lists the taxon without
// a link, the other pages are written. Alpha's page holds a note of 500 KB,
// beyond what a file may hold (at most 400 KB, as sh counts the blocks of
// ulimit -f: 512 or 1024 bytes); Omega's is some 70 KB, the index some 10;
// the table goes through a pipe, which the limit leaves alone.
TEST(ReportProgram, APageThatCannotBeWrittenFailsTheRunAndIsNotLinked) {
  const fs::path work = fs::temp_directory_path() / ("vanterra-report-blocked-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "list.csv") << "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,notes\n"
                                      "Alpha,3,1,0,0,2,1,1,1,1,1,20,"
                                   << std::string(500000, 'n') << "\nOmega,1,0,0,0,1,0,0,0,0,1,20,\n";
  const std::string command = "(sh -c 'ulimit -f 400; trap \"\" XFSZ; exec \"$0\" \"$@\"' '" VANTERRA_BATCH_PROGRAM
                              "' --quiet --draws 10 --report '" +
                              (work / "report").string() + "' '" + (work / "list.csv").string() + "' 2>'" +
                              (work / "err").string() + "'; echo $? >'" + (work / "status").string() + "') | cat >'" +
                              (work / "table.csv").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadWhole(work / "status"), "1\n");
  const std::string warning = "cannot write the report " + (work / "report" / "Alpha.html").string();
  EXPECT_NE(ReadWhole(work / "err").find(":2: " + warning + ": File too large"), std::string::npos)
      << ReadWhole(work / "err");
  EXPECT_NE(ReadWhole(work / "table.csv").find(warning), std::string::npos) << "on the row's warnings";
  const std::string index = ReadWhole(work / "report" / "index.html");
  EXPECT_EQ(index.find("href=\"Alpha.html\""), std::string::npos);
  EXPECT_NE(index.find("<span data-csv=\"taxon\">Alpha</span>"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"Omega.html\">"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(work / "report" / "Omega.html"));
  EXPECT_FALSE(fs::exists(work / "report" / "Alpha.html"));
  fs::remove_all(work);
}

}  // namespace
