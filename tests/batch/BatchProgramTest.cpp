// vanterra-batch as a user runs it: files, options, exit status, messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "report/AssessmentTable.h"
#include "tests/ParamNames.h"
#include "tests/batch/BatchProgramRun.h"

namespace {

TEST_F(BatchProgram, AssessesEveryRowTheSameWithOneOrTwoThreads) {
  const fs::path list = Write("list.csv", List);
  const TResult one = Run("-j 1 --quiet " + Quoted(list));
  const TResult two = Run("-j 2 " + Quoted(list));
  EXPECT_EQ(one.Status, 0) << one.Err;
  EXPECT_EQ(Lines(one.Out), 4u);
  EXPECT_EQ(one.Out.rfind("taxon,initial_plants,runs,mc_000,", 0), 0u);
  EXPECT_NE(one.Out.find("\n\"Beta, var. b\",3162,100,"), std::string::npos);
  EXPECT_EQ(one.Out, two.Out);
  EXPECT_EQ(Run("--quiet -", List).Out, one.Out) << "standard input";
}

TEST_F(BatchProgram, EachRowDependsOnlyOnItself) {
  const std::string gamma = "Gamma,10,0,0,0,0,0,0,0,0,5,50\n";
  const TResult alone = Run("--quiet -", Header + gamma);
  const TResult inList = Run("--quiet -", List);
  std::string row = alone.Out.substr(alone.Out.find('\n') + 1);
  const std::string lineAlone = ",2,10,0,0,0,";
  ASSERT_NE(row.find(lineAlone), std::string::npos) << row;
  row.replace(row.find(lineAlone), 2, ",4");  // the row's line in the list
  EXPECT_NE(inList.Out.find(row), std::string::npos) << row;
}

TEST_F(BatchProgram, BadRowsAreNamedAndLeftOut) {
  const fs::path list = Write("bad.csv", Header +
                                             "Alpha,3,1,0,0,2,1,1,1,1,1,20\nBad,1,x,0,0,1,0,0,0,0,0,\n"
                                             "Huge,0,0,0,700000,1,0,0,0,0,0,1\nOmega,1,0,0,0,1,0,0,0,0,0,5\n");
  const TResult r = Run("--quiet " + Quoted(list));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(list.string() + ":3: column a2: not a whole number: \"x\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(list.string() + ":4: column a1-a4: "), std::string::npos) << r.Err;
  EXPECT_EQ(Lines(r.Out), 3u) << "header, Alpha and Omega";
}

TEST_F(BatchProgram, UsageErrorsExitWithTwoAndWriteNothing) {
  const fs::path list = Write("list.csv", List);
  const fs::path out = dir / "table.csv";
  for (const std::string& args :
       {"--frobnicate " + Quoted(list), "-j 0 " + Quoted(list), "--from guess " + Quoted(list),
        Quoted(dir / "missing.csv"), std::string(""), Quoted(Write("short.csv", "taxon,a1\nx,1\n"))}) {
    const TResult r = Run("-o " + Quoted(out) + " " + args);
    EXPECT_EQ(r.Status, 2) << args;
    EXPECT_NE(r.Err.find("vanterra-batch: "), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
  }
  EXPECT_NE(Run(Quoted(Write("short2.csv", "taxon,a1\n"))).Err.find("no column \"a2\""), std::string::npos);
}

TEST_F(BatchProgram, OutputFileIsReplacedWhole) {
  const fs::path list = Write("list.csv", List);
  const fs::path out = Write("table.csv", "old contents\n");
  const TResult r = Run("--quiet -o " + Quoted(out) + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0);
  EXPECT_TRUE(r.Out.empty());
  EXPECT_EQ(Lines(Read(out)), 4u);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << "no temporary file left";
}

TEST_F(BatchProgram, ChartsGoIntoTheirFolderUnderSafeNames) {
  const fs::path list = Write("list.csv", Header +
                                              "../escape,3,1,0,0,2,1,1,1,1,1,20\nカタクリ,3,0,0,0,1,0,0,0,0,1,20\n"
                                              "カタクリ,1,0,0,0,1,0,0,0,0,1,20\n");
  const fs::path charts = dir / "charts";
  const TResult r = Run("--quiet --chart " + Quoted(charts) + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::exists(charts / "_.._escape.png"));
  EXPECT_TRUE(fs::exists(charts / fs::u8path("カタクリ.png")));
  EXPECT_TRUE(fs::exists(charts / fs::u8path("カタクリ-2.png")));
  EXPECT_FALSE(fs::exists(dir / "escape.png"));
  EXPECT_EQ(Read(charts / "_.._escape.png").substr(1, 3), "PNG");
}

TEST_F(BatchProgram, HelpAndVersion) {
  const TResult help = Run("--help");
  EXPECT_EQ(help.Status, 0);
  for (const char* says : {"generation_years",
                           "hexadecimal",
                           "not LC",
                           "the program's own convention",
                           "3.2.3)",
                           "exact",
                           "spaces around it",
                           "--encoding",
                           "--delimiter",
                           "--excel",
                           "cr_horizon_years",
                           "--attitude",
                           "mature individuals",
                           "one subpopulation",
                           "scales a mesh by 0.001",
                           "median_extinction_years",
                           "sampling noise",
                           "  C1       EN  R(5 y or 2 generations) >= 20 %",
                           "--protection-success",
                           "protected_a1 ... protected_a4",
                           "protect_note"})
    EXPECT_NE(help.Out.find(says), std::string::npos) << says;
  const TResult version = Run("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out.rfind("vanterra-batch ", 0), 0u);
}

// The bounds, the record, the sensitivity table and the curve pictures, as a user asks for them.
TEST_F(BatchProgram, BoundsRecordSensitivityAndCurves) {
  const fs::path list = Write("list.csv",
                              "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,unknown\n"
                              "Alpha,3,1,0,0,2,1,1,1,1,1,200,1\nGamma,10,0,0,0,0,0,0,0,0,5,50,\n");
  const TResult r = Run("--quiet --draws 40 --record " + Quoted(dir / "rec.jsonl") + " --sensitivity " +
                        Quoted(dir / "sens.csv") + " --curves " + Quoted(dir / "curves") + " " + Quoted(list));
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::istringstream table(r.Out);
  std::string header, alpha;
  std::getline(table, header);
  std::getline(table, alpha);
  EXPECT_NE(header.find(",en_horizon_years,unknown,draws,exact_lo_000,"), std::string::npos);
  EXPECT_NE(header.find(",exact_hi_100,category_low,category_high,category_range,decided_by,warnings"),
            std::string::npos);
  EXPECT_NE(alpha.find(",1,40,0,"), std::string::npos) << "one unknown mesh, 40 draws: " << alpha;
  EXPECT_NE(alpha.find("only 7 meshes with an observed change back the estimate"), std::string::npos);

  const std::string records = Read(dir / "rec.jsonl");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 2);
  EXPECT_NE(records.find("\"file\":\"" + list.string() + "\",\"line\":2"), std::string::npos);

  const std::string sensitivity = Read(dir / "sens.csv");
  EXPECT_EQ(std::count(sensitivity.begin(), sensitivity.end(), '\n'), 1 + 2 * 12) << "a header, 12 rows a taxon";
  EXPECT_EQ(sensitivity.rfind("taxon,line,input,count,p_100,category,", 0), 0u);

  for (const char* name : {"Alpha.png", "Gamma.png"}) {
    const std::string png = Read(dir / "curves" / name);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The width and height, big-endian, in the header chunk.
    const auto word = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 1200);
    EXPECT_EQ(word(20), 800);
  }
}

TEST_F(BatchProgram, WithoutDrawsTheBoundsComeFromUnknownMeshesAlone) {
  const TResult r = Run("--quiet --draws 0 -", List);
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::istringstream table(r.Out);
  std::string header, row;
  std::getline(table, header);
  std::getline(table, row);
  std::vector<std::string> names, fields;
  for (std::istringstream h(header); std::getline(h, names.emplace_back(), ',');) {
  }
  for (std::istringstream f(row); std::getline(f, fields.emplace_back(), ',');) {
  }
  const auto field = [&](const std::string& name) {
    return fields[std::find(names.begin(), names.end(), name) - names.begin()];
  };
  EXPECT_EQ(field("draws"), "0");
  EXPECT_EQ(field("exact_lo_100"), field("exact_100"));
  EXPECT_EQ(field("exact_hi_100"), field("exact_100"));
  EXPECT_EQ(field("category_low"), field("category"));
  const TResult bad = Run("--draws -3 -", List);
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("--draws needs a non-negative whole number"), std::string::npos);
}

// The rows of a table without its header.
std::vector<std::string> Rows(const std::string& table) {
  std::vector<std::string> rows;
  std::istringstream in(table);
  std::string row;
  std::getline(in, row);
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

std::string FirstField(const std::string& row) { return row.substr(0, row.find(',')); }

const std::string KatakuriUtf8 = "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAF\xE3\x83\xAA";
const std::string KatakuriCp932 = "\x83\x4A\x83\x5E\x83\x4E\x83\x8A";

TEST_F(BatchProgram, ARowThatCannotBeNamedFailsAloneWithOrWithoutThreads) {
  const fs::path list = Write("list.csv", Header +
                                              "Alpha,3,1,0,0,2,1,1,1,1,1,20\n\xFF\xFE\xFD,3,1,0,0,2,1,1,1,1,1,20\n"
                                              "Omega,1,0,0,0,1,0,0,0,0,1,20\n");
  for (const char* jobs : {"-j 1", "-j 2"}) {
    const TResult r = Run(std::string(jobs) + " --quiet --chart " + Quoted(dir / "charts") + " " + Quoted(list));
    EXPECT_EQ(r.Status, 1) << jobs << r.Err;
    EXPECT_EQ(Rows(r.Out).size(), 2u) << jobs;
    EXPECT_EQ(r.Err, list.string() + ":3: the row holds bytes that are neither UTF-8 nor CP932 (Shift_JIS) text\n")
        << jobs;
    EXPECT_TRUE(fs::exists(dir / "charts" / "Omega.png")) << jobs;
  }
}

// The table keeps every assessed taxon: a chart that cannot be written is a
// warning on its row and on standard error.
TEST_F(BatchProgram, AChartThatCannotBeWrittenIsAWarningOnItsRow) {
  const fs::path list = Write("list.csv", List);
  fs::create_directories(dir / "charts" / "Alpha.png");  // in the way of the chart
  const std::string warning = "cannot write the chart " + (dir / "charts" / "Alpha.png").string() + ": Is a directory";
  for (const char* jobs : {"-j 1", "-j 2"}) {
    const TResult r = Run(std::string(jobs) + " --quiet --chart " + Quoted(dir / "charts") + " " + Quoted(list));
    EXPECT_EQ(r.Status, 0) << jobs;
    EXPECT_EQ(r.Err, list.string() + ":2: warning: " + warning + "\n");
    const std::vector<std::string> rows = Rows(r.Out);
    ASSERT_EQ(rows.size(), 3u) << jobs;
    EXPECT_EQ(FirstField(rows[0]), "Alpha");
    EXPECT_NE(rows[0].find(warning), std::string::npos) << rows[0];
  }
}

TEST_F(BatchProgram, Cp932FilesAreReadAndSaidSo) {
  const std::string rows = "," + std::string("3,1,0,0,2,1,1,1,1,1,20\n");
  const TResult utf8 = Run("--quiet " + Quoted(Write("utf8.csv", Header + KatakuriUtf8 + rows)));
  const fs::path cp932 = Write("cp932.csv", Header + KatakuriCp932 + rows);
  const TResult detected = Run("--quiet " + Quoted(cp932));
  EXPECT_EQ(detected.Status, 0);
  EXPECT_EQ(detected.Out, utf8.Out) << "the name goes out in UTF-8";
  EXPECT_EQ(detected.Err,
            "vanterra-batch: " + cp932.string() + ": read as CP932 (Shift_JIS) text, converted to UTF-8\n");
  EXPECT_EQ(Run("--quiet --encoding cp932 " + Quoted(cp932)).Out, utf8.Out);
  const TResult wrong = Run("--quiet --encoding utf-8 " + Quoted(cp932));
  EXPECT_EQ(wrong.Status, 1);
  EXPECT_EQ(wrong.Err, cp932.string() + ":2: the row holds bytes that are no UTF-8 text\n");
}

TEST_F(BatchProgram, OptionalColumnsAreFoundUnderOddNames) {
  const std::string row = "Lilium,0,0,0,1,0,0,0,0,0,1,50,40\n";
  const TResult plain = Run("--quiet -", "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years\n" + row);
  for (const std::string header : {"Taxon,A1,a2,a3,a4,c1,c2,c3,c4,c5,c6,Runs,Generation_years\n",
                                   "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6, runs ,generation years\n"}) {
    const TResult odd = Run("--quiet -", header + row);
    EXPECT_EQ(odd.Status, 0) << header;
    EXPECT_EQ(odd.Out, plain.Out) << header;
    EXPECT_EQ(odd.Err, "") << header;
  }
  EXPECT_NE(plain.Out.find(",50,"), std::string::npos) << "50 runs, not 10000";
  const TResult extra = Run("--quiet -", "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_year,,\n" + row);
  EXPECT_EQ(extra.Err,
            "<stdin>:1: warning: column \"generation_year\" is not read; kept as the assessor's\n"
            "<stdin>:1: warning: 2 columns without a name not used\n");
}

TEST_F(BatchProgram, EveryKindOfLineEndGivesTheSameTable) {
  const TResult lf = Run("--quiet -", List);
  ASSERT_EQ(Rows(lf.Out).size(), 3u);
  for (const std::string lineEnd : {"\r\n", "\r"}) {
    std::string text = List;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + lineEnd.size()))
      text.replace(at, 1, lineEnd);
    const TResult r = Run("--quiet -", text);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, lf.Out) << "line ends of " << lineEnd.size() << " bytes";
  }
}

TEST_F(BatchProgram, HalfWidthKatakanaFirstIsText) {
  const std::string code = "\xEF\xBD\xBA\xEF\xBD\xB0\xEF\xBE\x84\xEF\xBE\x9E";  // half-width katakana
  const fs::path list = Write("list.csv", code + "," + Header + "1,Alpha,3,1,0,0,2,1,1,1,1,1,20\n");
  const TResult r = Run("--quiet " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, list.string() + ":1: warning: column \"" + code + "\" is not read; kept as the assessor's\n");
}

TEST_F(BatchProgram, ChartNamesStayUniqueAgainstEveryNameWritten) {
  const std::string row = ",3,0,0,0,1,0,0,0,0,1,5\n";
  const fs::path list = Write("list.csv", Header + KatakuriUtf8 + row + KatakuriUtf8 + row + KatakuriUtf8 + "-2" + row);
  const fs::path charts = dir / "charts";
  ASSERT_EQ(Run("--quiet --chart " + Quoted(charts) + " " + Quoted(list)).Status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(charts)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{KatakuriUtf8 + "-2-2.png", KatakuriUtf8 + "-2.png", KatakuriUtf8 + ".png"}));
}

TEST_F(BatchProgram, OutputIsWrittenThroughLinksFifosAndKeepsItsMode) {
  const fs::path list = Write("list.csv", List);
  const std::string expected = Run("--quiet " + Quoted(list)).Out;

  const fs::path real = Write("real.csv", "old\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real.csv", dir / "link.csv");
  EXPECT_EQ(Run("--quiet -o " + Quoted(dir / "link.csv") + " " + Quoted(list)).Status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(Read(real), expected);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  fs::create_symlink("made.csv", dir / "dangling.csv");
  EXPECT_EQ(Run("--quiet -o " + Quoted(dir / "dangling.csv") + " " + Quoted(list)).Status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
  EXPECT_EQ(Read(dir / "made.csv"), expected);

  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const TResult r = Run("--quiet -o " + Quoted(fifo) + " " + Quoted(list), "",
                        "timeout 20 cat " + Quoted(fifo) + " >" + Quoted(dir / "from-fifo.csv") + " & ");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  for (int wait = 0; wait < 100 && Read(dir / "from-fifo.csv") != expected; ++wait) std::system("sleep 0.05");
  EXPECT_EQ(Read(dir / "from-fifo.csv"), expected);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(BatchProgram, TheTableCanBeWrittenForExcel) {
  const TResult plain = Run("--quiet -", List);
  const TResult excel = Run("--quiet --excel -", List);
  std::string expected = TableStart(true);
  std::istringstream lines(plain.Out);
  for (std::string line; std::getline(lines, line);) expected += TableLine(line, true);
  EXPECT_EQ(excel.Out, expected);
  EXPECT_NE(excel.Out.find(",'-–VU,"), std::string::npos) << "a range from \"-\" is no formula";
}

TEST_F(BatchProgram, FailuresComeInLineOrderThenASummary) {
  const fs::path list = Write("list.csv", Header +
                                              "Alpha,3,1,0,0,2,1,1,1,1,1,20\nBeta,1,0,0,0,1,0,0,0,0,1,20\n"
                                              "Bad,1,0,0,0,1,0,0,0,0,x,20\nHuge,0,0,0,700000,1,0,0,0,0,1,20\n"
                                              "Beta,1,0,0,0,1,0,0,0,0,1,20\n");
  fs::create_directories(dir / "charts" / "Alpha.png");
  const TResult r = Run("--chart " + Quoted(dir / "charts") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 1);
  const std::string at = list.string() + ":";
  EXPECT_EQ(r.Err, at + "6: warning: taxon \"Beta\" is also on line 3\n" + at + "2: warning: cannot write the chart " +
                       (dir / "charts" / "Alpha.png").string() + ": Is a directory\n" + at +
                       "4: column c6: not a whole number: \"x\"\n" + at +
                       "5: column a1-a4: too many plants: 2213400000 in all, at most 2147483647\n"
                       "vanterra-batch: 3 taxa assessed, 2 rows failed; CR 3, EN 0, VU 0, NT 0, - 0; criterion E: CR "
                       "2, EN 1, VU 0, NT 0, - 0; under protection 0 of 3 taxa listed threatened leave the threatened "
                       "categories; 0 meshes more in all would move 0 of them a step down\n");
}

struct UsageCase {
  const char* name;
  std::string arguments;  // FILE stands for a file of `contents`
  std::string contents;
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// What the program says of a list whose header another delimiter splits.
std::string OtherDelimiter(const std::string& name, const std::string& option) {
  return "PATH:1: the header has no column \"taxon\"; the file seems to be separated by " + name +
         " (use --delimiter " + option + ")";
}

class BatchUsage : public BatchProgram, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BatchUsage, SaysWhatTheFileSeemsToBe) {
  std::string arguments = GetParam().arguments;
  const fs::path file = Write("input", GetParam().contents);
  for (std::size_t at; (at = arguments.find("FILE")) != std::string::npos;) arguments.replace(at, 4, Quoted(file));
  for (std::size_t at; (at = arguments.find("DIR")) != std::string::npos;) arguments.replace(at, 3, dir.string());
  const TResult r = Run("--quiet -o " + Quoted(dir / "table.csv") + " " + arguments);
  EXPECT_EQ(r.Status, 2);
  std::string message = GetParam().message;
  for (std::size_t at; (at = message.find("PATH")) != std::string::npos;) message.replace(at, 4, file.string());
  for (std::size_t at; (at = message.find("DIR")) != std::string::npos;) message.replace(at, 3, dir.string());
  EXPECT_EQ(r.Err, "vanterra-batch: " + message + "\n(see vanterra-batch --help)\n");
  EXPECT_FALSE(fs::exists(dir / "table.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BatchUsage,
    ::testing::Values(
        UsageCase{"Folder", "DIR", "", "DIR is a folder, not a CSV file"},
        UsageCase{"Workbook", "FILE", std::string("PK\x03\x04\x14\0\x06\0", 8),
                  "PATH seems to be an Excel workbook (.xlsx) or another zip archive, not CSV text; save it from the "
                  "spreadsheet as CSV"},
        UsageCase{"Semicolons", "FILE", "taxon;a1;a2;a3;a4;c1;c2;c3;c4;c5;c6\nA;1;0;0;0;1;0;0;0;0;1\n",
                  OtherDelimiter("semicolons", "';'")},
        UsageCase{"Tabs", "FILE", "taxon\ta1\ta2\ta3\ta4\tc1\tc2\tc3\tc4\tc5\tc6\n", OtherDelimiter("tabs", "tab")},
        UsageCase{"HeaderNotText", "FILE", "taxon,\xFF,a1\n",
                  "PATH:1: the header holds bytes that are neither UTF-8 nor CP932 (Shift_JIS) text"},
        UsageCase{"ColumnTwice", "FILE", "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,Runs\n",
                  "PATH:1: the header names column \"runs\" twice: \"runs\" and \"Runs\""},
        UsageCase{"EmptyOutputName", "-o '' FILE", "", "-o needs a file name"},
        UsageCase{"UnknownEncoding", "--encoding latin1 FILE", "", "--encoding takes utf-8 or cp932, not \"latin1\""},
        UsageCase{"UnknownDelimiter", "--delimiter : FILE", "", "--delimiter takes , ; or tab, not \":\""},
        UsageCase{"Missing", "DIR/missing.csv", "", "cannot read DIR/missing.csv: No such file or directory"},
        UsageCase{"NotReadable", "/proc/self/mem", "", "cannot read /proc/self/mem: Input/output error"},
        UsageCase{"TableOverTheInput", "-o FILE FILE", "", "FILE and -o both name PATH"},
        UsageCase{"RecordOverTheInput", "--record FILE FILE", "", "FILE and --record both name PATH"},
        UsageCase{"RecordOverTheTable", "--record DIR/table.csv FILE", "", "-o and --record both name DIR/table.csv"},
        UsageCase{"SensitivityOverTheRecord", "--record DIR/r --sensitivity DIR/r FILE", "",
                  "--record and --sensitivity both name DIR/r"},
        UsageCase{"RecordInNoFolder", "--record DIR/none/r.jsonl FILE", "",
                  "cannot write DIR/none/r.jsonl: No such file or directory"}),
    TByName());

TEST_F(BatchProgram, OptionValuesMayBeGlued) {
  const fs::path list = Write("list.csv", List);
  const TResult spaced = Run("--quiet -j 1 --runs 7 " + Quoted(list.filename()) + " -o " + Quoted(dir / "a.csv"), "",
                             "cd " + Quoted(dir) + " &&");
  const TResult glued = Run("--quiet -j1 --runs=7 " + Quoted(list) + " -o" + Quoted(dir / "b.csv"));
  EXPECT_EQ(spaced.Status, 0) << spaced.Err;
  EXPECT_EQ(glued.Status, 0) << glued.Err;
  EXPECT_EQ(Read(dir / "a.csv"), Read(dir / "b.csv"));
  EXPECT_EQ(Rows(Read(dir / "b.csv")).size(), 3u);
  EXPECT_EQ(Rows(Read(dir / "b.csv"))[2].substr(0, 14), "Gamma,30,50,0.") << "the row's runs column holds";
}

// A list long enough that a signal arrives while charts and the table are
// being written: sent once the first chart is.
TEST_F(BatchProgram, SignalsLeaveNothingHalfWritten) {
  std::string text = Header;
  for (int i = 0; i < 400; ++i) text += "T" + std::to_string(i) + ",20,5,2,1,1,1,1,1,1,5,3000\n";
  const fs::path list = Write("long.csv", text);
  for (const auto& [signal, status, word] :
       {std::tuple{"INT", 130, "interrupted"}, std::tuple{"TERM", 143, "terminated"}, std::tuple{"HUP", 129, "hung up"},
        std::tuple{"PIPE", 141, "broken pipe"}}) {
    const fs::path charts = dir / (std::string("charts-") + signal);
    const TResult r =
        Run("--quiet -j 2 --chart " + Quoted(charts) + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list), "",
            std::string("'" VANTERRA_TESTS_DIR "/signal_when_started.sh' ") + signal + " " + Quoted(charts));
    EXPECT_EQ(r.Status, status) << signal;
    EXPECT_EQ(r.Err, std::string("\nvanterra-batch: ") + word + "; nothing half-written is left\n");
    EXPECT_FALSE(fs::exists(dir / "table.csv"));
    for (const auto& entry : fs::directory_iterator(charts)) {
      EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
      const std::string png = Read(entry.path());
      EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << entry.path() << " is whole";
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path() << " left behind";
  }
}

// Another user's commands, where the tests run as root; else the tests' own.
std::string AsAnotherUser() { return geteuid() == 0 ? "runuser -u nobody --" : ""; }

// Another user plants links where the temporary files of the coming process
// ids were once made, in a folder everyone may write, pointing at a file only
// its owner may read or write: none is written through, and the outputs are
// files of their own.
TEST_F(BatchProgram, PlantedLinksAreNeverWrittenThrough) {
  const fs::path list = Write("list.csv", List);
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  fs::permissions(dir, fs::perms::all);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path secret = Write("secret", "only mine\n");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  // One process plants them all, so the coming ids are the next few (other
  // programs on the machine may take some meanwhile: a thousand).
  const fs::path plant = Write("plant.py", "import os\nfor i in range(" + std::to_string(getpid()) + ", " +
                                               std::to_string(getpid() + 1000) +
                                               "):\n  for f in ('Alpha.png', 'out.csv'):\n    os.symlink('" +
                                               secret.string() + "', '" + shared.string() + "/%s.part-%d' % (f, i))\n");
  ASSERT_EQ(std::system((AsAnotherUser() + " python3 " + Quoted(plant)).c_str()), 0);
  const TResult r = Run("--quiet --chart " + Quoted(shared) + " -o " + Quoted(shared / "out.csv") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Read(secret), "only mine\n");
  EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  for (const char* output : {"Alpha.png", "out.csv"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / output))) << output;
    EXPECT_GT(fs::file_size(shared / output), 100u) << output;
  }
  // std::filesystem takes seconds for every thousand links; rm a moment.
  EXPECT_EQ(std::system(("rm -rf " + Quoted(shared)).c_str()), 0);
}

// -o through a link to the input is the input: refused, the list kept.
TEST_F(BatchProgram, ATableOverItsInputThroughALinkIsRefused) {
  const fs::path list = Write("list.csv", List);
  fs::create_symlink(list, dir / "link.csv");
  const TResult r = Run("--quiet -o " + Quoted(dir / "link.csv") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("FILE and -o both name " + list.string()), std::string::npos) << r.Err;
  EXPECT_EQ(Read(list), List);
}

// --chart and --curves in one folder keep every picture, under names from one list.
TEST_F(BatchProgram, ChartsAndCurvesMayShareAFolder) {
  const fs::path list = Write("list.csv", List);
  const fs::path pictures = dir / "pictures";
  const TResult r = Run("--quiet --chart " + Quoted(pictures) + " --curves " + Quoted(pictures) + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(pictures)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names.size(), 6u);
  EXPECT_TRUE(names.count("Alpha.png") && names.count("Alpha-2.png")) << "the chart and the curves";
}

// A quote slipped into line 2 that closes on line 5: line 2 fails, the lines
// it took in are read as rows, and each line given up is named and counted.
TEST_F(BatchProgram, AQuoteLeftOpenGivesUpOnlyItsLine) {
  const fs::path list = Write("list.csv", Header + "Alpha,\"3,1,0,0,2,1,1,1,1,1,20\nBeta,1,0,0,0,1,0,0,0,0,1,20\n" +
                                              "Gamma,1,0,0,0,1,0,0,0,0,1,20\nDelta\",1,0,0,0,1,0,0,0,0,1,20\n" +
                                              "Omega,1,0,0,0,1,0,0,0,0,1,20\n");
  const TResult r = Run(Quoted(list));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(list.string() + ":2: column a1: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("; a quote opened on this line took in the lines to 5, read again as rows\n"), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find(list.string() + ":5: malformed quoting: a quote inside a field that is not quoted\n"),
            std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("vanterra-batch: 3 taxa assessed, 2 rows failed;"), std::string::npos) << r.Err;
  const std::vector<std::string> rows = Rows(r.Out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(FirstField(rows[0]) + FirstField(rows[1]) + FirstField(rows[2]), "BetaGammaOmega");
}

// Rows pasted in from a file in the other encoding are named, not garbled.
TEST_F(BatchProgram, RowsInTheOtherEncodingAreNamed) {
  const std::string rows = ",3,1,0,0,2,1,1,1,1,1,20\n";
  const TResult r = Run(Quoted(Write(
      "mixed.csv", Header + KatakuriCp932 + rows + KatakuriUtf8 + rows + KatakuriCp932 + rows + KatakuriCp932 + rows)));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("mixed.csv:3: the row is UTF-8 text in a file read as CP932 (Shift_JIS) (save the file in "
                       "one encoding)\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Rows(r.Out).size(), 3u);
}

// In --excel's table a name that a spreadsheet would run as a formula is
// text; the plain table holds it as it is.
TEST_F(BatchProgram, ExcelCellsNeverHoldFormulas) {
  const std::string list = Header + "\"=cmd|' /c calc'!A0\",3,1,0,0,2,1,1,1,1,1,20\n@SUM(1+1),3,1,0,0,2,1,1,1,1,1,20\n";
  const TResult plain = Run("--quiet -", list);
  const TResult excel = Run("--quiet --excel -", list);
  const std::vector<std::string> plainRows = Rows(plain.Out);
  ASSERT_EQ(plainRows.size(), 2u);
  EXPECT_EQ(plainRows[0].rfind("=cmd|' /c calc'!A0,", 0), 0u) << "byte for byte";
  EXPECT_NE(excel.Out.find("\r\n'=cmd|' /c calc'!A0,"), std::string::npos);
  EXPECT_NE(excel.Out.find("\r\n'@SUM(1+1),"), std::string::npos);
}

// Ten columns the program does not know are named, the rest counted; all are kept.
TEST_F(BatchProgram, UnusedColumnsAreSummedUpPastTen) {
  std::string extra;
  std::string values;
  for (int i = 1; i <= 13; ++i) {
    extra += ",x" + std::to_string(i);
    values += ",0";
  }
  const std::string header = Header.substr(0, Header.size() - 1) + extra + "\n";
  const TResult r = Run("--quiet -", header + "Alpha,3,1,0,0,2,1,1,1,1,1,20" + values + "\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("<stdin>:1: warning: column \"x10\" is not read; kept as the assessor's\n<stdin>:1: warning: "
                       "3 columns more not read; kept\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find("x11"), std::string::npos);
  EXPECT_NE(r.Out.find(AssessmentHeaderCells().back() + extra + "\n"), std::string::npos)
      << "every one kept, in order, after the program's columns";
}

// Under a process limit fewer workers start, said so; the table is the same.
TEST_F(BatchProgram, FewerWorkersWhereThreadsCannotStart) {
  const fs::path list = Write("list.csv", List);
  fs::permissions(dir, fs::perms::all);
  const TResult all = Run("--quiet -j 3 " + Quoted(list));
  // The limit counts every process of that user, also those of tests running
  // beside this one: so a sanitized build's leak check, which needs a thread
  // of its own at the end, may find none to start, and is left out.
  const TResult limited =
      RunAsAnotherUser("--quiet -j 300 " + Quoted(list), "env ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=3");
  EXPECT_EQ(limited.Status, 0) << limited.Err;
  EXPECT_NE(limited.Err.find(" workers started: Resource temporarily unavailable\n"), std::string::npos) << limited.Err;
  EXPECT_EQ(limited.Out, all.Out);
}

// As a shell's redirection, a file its user may not write is not replaced,
// though its folder may be written (as another user where the tests run as root,
// who may write anything).
TEST_F(BatchProgram, AFileItsUserMayNotWriteIsLeftAsItIs) {
  const fs::path list = Write("list.csv", List);
  const fs::path out = Write("table.csv", "keep me\n");
  fs::permissions(dir, fs::perms::all);
  fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const TResult r = RunAsAnotherUser("--quiet -o " + Quoted(out) + " " + Quoted(list));
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err,
            "vanterra-batch: cannot write " + out.string() + ": Permission denied\n(see vanterra-batch --help)\n")
      << "before the run";
  EXPECT_EQ(Read(out), "keep me\n");
}

}  // namespace
