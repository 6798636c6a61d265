// vanterra-batch as a user runs it: files, options, exit status, messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TResult {
  int Status;
  std::string Out;
  std::string Err;
};

class BatchProgram : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vanterra-batch-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the program with these arguments (already quoted for the shell).
  // Few Dirichlet draws unless a test asks for its own: the bounds are tested elsewhere.
  TResult Run(const std::string& arguments, const std::string& input = "") {
    const fs::path in = Write("stdin.txt", input);
    const std::string draws = arguments.find("--draws") == std::string::npos ? "--draws 10 " : "";
    const std::string command = std::string("'") + VANTERRA_BATCH_PROGRAM + "' " + draws + arguments + " <'" +
                                in.string() + "' >'" + (dir / "out.txt").string() + "' 2>'" +
                                (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out.txt"), Read(dir / "err.txt")};
  }
  std::string Quoted(const fs::path& p) const { return "'" + p.string() + "'"; }
};

const std::string Header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n";
const std::string List = Header +
                         "Alpha,3,1,0,0,2,1,1,1,1,1,200\n\"Beta, var. b\",0,0,0,1,1,0,0,0,0,1,100\n"
                         "Gamma,10,0,0,0,0,0,0,0,0,5,50\n";

std::size_t Lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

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
  EXPECT_NE(help.Out.find("generation_years"), std::string::npos);
  EXPECT_NE(help.Out.find("is a national rule, not an IUCN category"), std::string::npos);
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
  EXPECT_EQ(std::count(sensitivity.begin(), sensitivity.end(), '\n'), 1 + 2 * 11) << "a header, 11 rows a taxon";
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

}  // namespace
