// The assessor's own columns through a list: kept in the table after the
// program's (renamed where a name clashes), the override that stands with its
// reason, the change since the list before, and the checklist of what is
// missing; each as a table of cases read from a small file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assess/Listing.h"
#include "redlist/RedListReader.h"
#include "report/AssessmentTable.h"
#include "report/Report.h"
#include "report/ReportText.h"
#include "tests/ParamNames.h"

namespace {

// The survey part of every row: 3 meshes of 3162 plants, a few declines.
const std::string Survey = ",0,0,0,3,1,0,1,2,3,5,50";
const std::string SurveyHeader = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs";

TRedList Read(const std::string& bytes) {
  return ReadRedList(bytes, "list.csv", TRedListOptions{}, [](const std::string&) {});
}

// The table's header and a row's cells, as vanterra-batch writes them.
struct TTableOf {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;
  std::vector<std::string> Failures;

  std::string Cell(std::size_t row, const std::string& column) const {
    for (std::size_t c = 0; c < Header.size(); ++c)
      if (Header[c] == column) return Rows.at(row).at(c);
    ADD_FAILURE() << "no column " << column;
    return "";
  }
};

TTableOf TableOf(const std::string& bytes) {
  const TRedList list = Read(bytes);
  TTableOf table{AssessmentHeaderCells(list.AssessorColumns), {}, {}};
  for (const TTaxon& taxon : list.Taxa)
    table.Rows.push_back(AssessmentCells(taxon, AssessTaxon(taxon, false, nullptr)));
  for (const TRowFailure& failure : list.Failures) table.Failures.push_back(RowFailureText("list.csv", failure));
  return table;
}

TEST(AssessorColumns, FollowTheProgramsInTheirOrderRenamedWhereTheyClash) {
  const TTableOf table = TableOf(SurveyHeader + ",Category,notes,,input_category,備考,Scientific name\n" + "A" +
                                 Survey + ",mine,,,x,カタクリの群落,Erythronium japonicum\n");
  const std::size_t own = AssessmentColumns().size();
  ASSERT_EQ(table.Header.size(), own + 5) << "the column without a name is left out";
  EXPECT_EQ(std::vector<std::string>(table.Header.begin() + static_cast<std::ptrdiff_t>(own), table.Header.end()),
            (std::vector<std::string>{"input_Category", "notes", "input_input_category", "備考", "Scientific name"}));
  ASSERT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(table.Rows[0].begin() + static_cast<std::ptrdiff_t>(own), table.Rows[0].end()),
            (std::vector<std::string>{"mine", "", "x", "カタクリの群落", "Erythronium japonicum"}));
  const std::vector<std::string> ownHeader = AssessmentHeaderCells();
  EXPECT_EQ(std::vector<std::string>(table.Header.begin(), table.Header.begin() + static_cast<std::ptrdiff_t>(own)),
            ownHeader)
      << "the program's own columns are where they were";
  // A front end's own column (R's error) is taken as the list's are.
  EXPECT_EQ(AssessorColumnNames({"Error", "notes"}, {"error"}), (std::vector<std::string>{"input_Error", "notes"}));
  EXPECT_EQ(AssessorColumnNames({"Error", "notes"}), (std::vector<std::string>{"Error", "notes"}));
}

TEST(AssessorColumns, AListWithoutThemHasTheProgramsColumnsAlone) {
  const TTableOf table = TableOf(SurveyHeader + "\nA" + Survey + "\n");
  EXPECT_EQ(table.Header, AssessmentHeaderCells());
  EXPECT_EQ(table.Cell(0, "listed_by"), "program");
  EXPECT_EQ(table.Cell(0, "program_category"), table.Cell(0, "red_list_category"));
  EXPECT_EQ(table.Cell(0, "change"), "");
}

struct OverrideCase {
  const char* name;
  std::string cells;  // override_category,override_reason
  std::string listed;
  std::string listedBy;
  std::string failure;  // "" where the row is assessed
};

void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }

class Overrides : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(Overrides, StandWithTheirReasonOrFailTheRowNamingTheColumn) {
  const OverrideCase& c = GetParam();
  const TTableOf table =
      TableOf(SurveyHeader + ",override_category,override_reason\nA" + Survey + "," + c.cells + "\n");
  if (!c.failure.empty()) {
    EXPECT_TRUE(table.Rows.empty());
    EXPECT_EQ(table.Failures, std::vector<std::string>{c.failure});
    return;
  }
  ASSERT_EQ(table.Rows.size(), 1u) << (table.Failures.empty() ? "" : table.Failures[0]);
  const std::string program = TableOf(SurveyHeader + "\nA" + Survey + "\n").Cell(0, "red_list_category");
  EXPECT_EQ(table.Cell(0, "red_list_category"), c.listed.empty() ? program : c.listed);
  EXPECT_EQ(table.Cell(0, "program_category"), program);
  EXPECT_EQ(table.Cell(0, "listed_by"), c.listedBy);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Overrides,
    ::testing::Values(
        OverrideCase{"None", ",", "", "program", ""},
        OverrideCase{"WithItsReason", "EN,threats seen in the field", "EN", "assessor", ""},
        OverrideCase{"AJapaneseNameWithItsReason", "絶滅危惧Ⅱ類,地域の判断", "VU", "assessor", ""},
        OverrideCase{"WithoutAReason", "EN,", "", "",
                     "list.csv:2: column override_reason: the assessor's category EN needs the reason it stands for"},
        OverrideCase{"AReasonAlone", ",because", "", "",
                     "list.csv:2: column override_category: a reason for an override, but no override category"},
        OverrideCase{"NoCategory", "XX,because", "", "",
                     "list.csv:2: column override_category: not a red-list category: \"XX\""},
        OverrideCase{"CrOrEnUnsaid", "絶滅危惧I類,because", "", "",
                     "list.csv:2: column override_category: not a red-list category: \"絶滅危惧I類\""}),
    TByName());

TEST(CategoryChange, UpDownSameAndChangedWhereThereIsNoRank) {
  const struct {
    const char* previous;
    const char* listed;
    const char* change;
  } cases[] = {{"VU", "EN", "up"},   {"CR", "EN", "down"}, {"EN", "EN", "same"},    {"LC", "-", "same"},
               {"-", "NT", "up"},    {"EX", "CR", "down"}, {"DD", "VU", "changed"}, {"VU", "DD", "changed"},
               {"DD", "DD", "same"}, {"", "CR", ""}};
  for (const auto& c : cases) EXPECT_EQ(CategoryChange(c.previous, c.listed), c.change) << c.previous << c.listed;
}

// The same survey listed once by the program, with previous categories
// above, at and below it: the row's change follows, and the checklist asks
// for the reason of a change alone.
TEST(CategoryChange, TheRowSaysItAndTheChecklistAsksForTheReason) {
  const std::string program = TableOf(SurveyHeader + "\nA" + Survey + "\n").Cell(0, "red_list_category");
  ASSERT_EQ(program, "VU") << "the survey's listing, which the cases below are chosen around";
  const TTableOf table =
      TableOf(SurveyHeader + ",previous_category,previous_year,change_reason\n" + "Up" + Survey + ",NT,2012,\nDown" +
              Survey + ",絶滅危惧IA類,2012,\nSame" + Survey + ",VU,2012,\nExplained" + Survey +
              ",NT,2012,genuine: new losses\nBadYear" + Survey + ",NT,12,\n");
  EXPECT_EQ(table.Failures,
            std::vector<std::string>{"list.csv:6: column previous_year: not a year of four digits: \"12\""});
  ASSERT_EQ(table.Rows.size(), 4u);
  const char* const changes[] = {"up", "down", "same", "up"};
  for (std::size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(table.Cell(r, "change"), changes[r]) << r;
    const std::string missing = table.Cell(r, "missing_information");
    EXPECT_EQ(missing.find("change_reason") != std::string::npos, r < 2) << r << ": " << missing;
  }
}

TEST(Checklist, NamesEveryColumnMissingAndNoneWhereAllAreGiven) {
  const TTableOf none = TableOf(SurveyHeader + "\nA" + Survey + "\n");
  EXPECT_EQ(none.Cell(0, "missing_information"),
            "scientific_name; family; authority; scope; survey_years; generation_years; generation_source; threats; "
            "references; assessor; reviewer; assessment_date");
  const std::string every =
      ",scientific_name,authority,family,scope,assessor,reviewer,assessment_date,survey_years,generation_years,"
      "generation_source,threats,references\n";
  const std::string values =
      ",Erythronium japonicum,Decne.,Liliaceae,national,A. Assessor,B. Reviewer,2026-12-01,"
      "1994–2003,8,field records,deer browsing,Survey 2003\n";
  const TTableOf all = TableOf(SurveyHeader + every + "A" + Survey + values);
  EXPECT_EQ(all.Cell(0, "missing_information"), "");
  const TTableOf some = TableOf(SurveyHeader + ",authority,threats,generation_years\nA" + Survey + ",,,8\n");
  EXPECT_EQ(some.Cell(0, "missing_information"),
            "scientific_name; family; authority; scope; survey_years; generation_source; threats; references; "
            "assessor; reviewer; assessment_date");
}

TEST(Checklist, AScopeOtherThanTheThreeFailsTheRow) {
  const TTableOf table = TableOf(SurveyHeader + ",scope\nA" + Survey + ",Regional\nB" + Survey + ",prefecture\n");
  EXPECT_EQ(table.Rows.size(), 1u);
  EXPECT_EQ(table.Failures,
            std::vector<std::string>{"list.csv:3: column scope: not national, regional or global: \"prefecture\""});
}

// The report shows the known columns in their place, the others as written,
// and ends with the checklist; a report of a row with none says what is missing.
TEST(AssessorColumns, TheReportShowsThemFirstAndEndsWithTheChecklist) {
  const TRedList list = Read(SurveyHeader +
                             ",scientific_name,authority,family,assessor,notes,override_category,override_reason,"
                             "previous_category\nA" +
                             Survey +
                             ",Erythronium japonicum var. album,Decne.,Liliaceae,A. Assessor,a note,CR,"
                             "seen lost since,VU\nB" +
                             Survey + ",,,,,,,,\n");
  ASSERT_EQ(list.Taxa.size(), 2u);
  const TReportContext context{"vanterra-batch", "1.2", "", "lists/list.csv", "", "2026-12-18 00:30 +09:00"};
  const TTaxon& full = list.Taxa[0];
  const std::string page = TaxonReportPage(full, AssessTaxon(full, false, nullptr), nullptr, context);
  for (const char* shown : {"<i>Erythronium</i> <i>japonicum</i> var. <i>album</i> Decne. · Liliaceae",
                            "<dt>評価者 / assessor</dt><dd>A. Assessor</dd>", "<dt>notes</dt><dd>a note</dd>",
                            "理由 / reason: seen lost since", "up", "missing</strong>: scope", "<dd>list.csv</dd>",
                            "2026-12-18 00:30 +09:00"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  EXPECT_LT(page.find("a note"), page.find("<h2>調査データ")) << "the assessor's columns come first";
  EXPECT_GT(page.find("<h2>提出に必要な情報"), page.find("<h2>再現のために")) << "the checklist comes last";
  const TTaxon& bare = list.Taxa[1];
  const std::string empty = TaxonReportPage(bare, AssessTaxon(bare, false, nullptr), nullptr, context);
  EXPECT_EQ(empty.find("<dl class=\"assessor\">"), std::string::npos);
  EXPECT_NE(empty.find("不足 / missing: scientific_name, family, authority"), std::string::npos);
}

}  // namespace
