// vanterra-batch given lists, names and folders made to do harm: what
// reaches the terminal, the file names a report takes, files in the report's
// folder, and folders planted by other users.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch/BatchProgramRun.h"

namespace {

TEST_F(BatchProgram, ControlSequencesInNamesAndCellsReachTheTerminalEscaped) {
  // A window title (OSC 0), the clipboard (OSC 52), a screen clear, hidden
  // text and a right-to-left override, in names said twice and in a count.
  const std::string title = "\x1b]0;owned\x07";
  const std::string clipboard = "\x1b]52;c;cm0gLXJmIH4=\x07";
  const fs::path list =
      Write("list" + title + ".csv",
            Header + title + "Alpha,3,1,0,0,2,1,1,1,1,1,20\n" + title + "Alpha,3,1,0,0,2,1,1,1,1,1,20\n" + clipboard +
                "\xE2\x80\xAE" + "Beta,1,0,0,0,1,0,0,0,0,0,20\n" + clipboard + "\xE2\x80\xAE" +
                "Beta,1,0,0,0,1,0,0,0,0,0,20\n" + "Gamma,\x1b[2J\x1b[8m,0,0,0,1,0,0,0,0,0,20\n");
  const TResult r = Run(Quoted(list));
  EXPECT_EQ(r.Status, 1);
  for (const char raw : {'\x1b', '\x07'}) EXPECT_EQ(r.Err.find(raw), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("\xE2\x80\xAE"), std::string::npos) << r.Err;
  for (const std::string& shown : {std::string("taxon \"\\x1b]0;owned\\x07Alpha\" is also on line 2"),
                                   std::string("taxon \"\\x1b]52;c;cm0gLXJmIH4=\\x07\\u202eBeta\" is also on line 4"),
                                   std::string("list\\x1b]0;owned\\x07.csv:6: column a1: not a whole number: "
                                               "\"\\x1b[2J\\x1b[8m\"")})
    EXPECT_NE(r.Err.find(shown), std::string::npos) << shown << "\n" << r.Err;
}

// What went wrong is said, not only that it did.
TEST_F(BatchProgram, FaultsOfTheOutputsSayWhy) {
  const fs::path list = Write("list.csv", List);
  fs::create_symlink("nowhere", dir / "dl");
  const TResult dangling = Run("--quiet --report " + Quoted(dir / "dl") + " " + Quoted(list));
  EXPECT_EQ(dangling.Status, 2);
  EXPECT_NE(
      dangling.Err.find("cannot make " + (dir / "dl").string() + ": it is a link to nowhere, which does not exist"),
      std::string::npos)
      << dangling.Err;
  const TResult full = Run("--quiet " + Quoted(list), "", "sh -c 'exec \"$0\" \"$@\" >/dev/full'");
  EXPECT_EQ(full.Status, 2);
  EXPECT_NE(full.Err.find("cannot write the table to standard output: No space left on device"), std::string::npos)
      << full.Err;
}

// The report's pages never take the place of the list or another output,
// and its index, which cannot move, is refused as an output before the run.
TEST_F(BatchProgram, TheReportKeepsClearOfTheInputAndTheOutputs) {
  fs::create_directories(dir / "d");
  const fs::path list =
      Write("d/Second.html", Header + "First,3,1,0,0,2,1,1,1,1,1,20\nSecond,1,0,0,0,1,0,0,0,0,1,20\n");
  const std::string before = Read(list);
  const TResult index =
      Run("--quiet --report " + Quoted(dir / "d") + " -o " + Quoted(dir / "d/index.html") + " " + Quoted(list));
  EXPECT_EQ(index.Status, 2);
  EXPECT_NE(index.Err.find("-o and --report's index both name " + (dir / "d/index.html").string()), std::string::npos)
      << index.Err;
  EXPECT_FALSE(fs::exists(dir / "d/index.html"));

  const TResult r = Run("--quiet --report " + Quoted(dir / "d") + " -o " + Quoted(dir / "d/first.html") + " --record " +
                        Quoted(dir / "d/INDEX-2.html") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Read(list), before);
  EXPECT_TRUE(Read(dir / "d/first.html").starts_with("taxon,")) << "the table";
  EXPECT_TRUE(Read(dir / "d/INDEX-2.html").starts_with("{")) << "the record";
  for (const char* page : {"First-2.html", "Second-2.html", "index.html"})
    EXPECT_NE(Read(dir / "d" / page).find("<!DOCTYPE html>"), std::string::npos) << page;
}

// Files of the report that cannot be written fail the run: the index found
// before it, pages as they come, said with the failures and in the summary.
TEST_F(BatchProgram, AReportThatCannotBeWrittenIsAFailure) {
  const fs::path list = Write("list.csv", List);
  fs::create_directories(dir / "d/index.html");
  const TResult index = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list));
  EXPECT_EQ(index.Status, 2);
  EXPECT_NE(index.Err.find("cannot write " + (dir / "d/index.html").string() + ": it is a folder"), std::string::npos)
      << index.Err;
  EXPECT_FALSE(fs::exists(dir / "table.csv"));
  EXPECT_FALSE(fs::exists(dir / "d/Alpha.html"));

  fs::remove(dir / "d/index.html");
  fs::create_directories(dir / "d/Alpha.html");  // where Alpha's page goes
  const TResult pages = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list));
  EXPECT_EQ(pages.Status, 1);
  EXPECT_NE(pages.Err.find(list.string() + ":2: cannot write the report " + (dir / "d/Alpha.html").string()),
            std::string::npos)
      << pages.Err;
  EXPECT_NE(pages.Err.find("3 taxa assessed, 0 rows failed, 1 file not written; "), std::string::npos) << pages.Err;
  EXPECT_EQ(Lines(Read(dir / "table.csv")), 4u);
  EXPECT_TRUE(fs::exists(dir / "d/index.html"));
}

// A report folder planted by another user as a link in a shared sticky
// folder (/tmp) is not followed, as the kernel's protected links refuse it;
// one of our own there is.
TEST_F(BatchProgram, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  EXPECT_NE(
      Run("--help").Out.find("but not one that another user owns in a folder\n                   anyone may write in"),
      std::string::npos);
  if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
  const fs::path list = Write("list.csv", List);
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "rootonly");
  fs::permissions(dir / "shared", static_cast<fs::perms>(01777));
  fs::permissions(dir / "rootonly", fs::perms::owner_all);
  fs::create_symlink("../rootonly", dir / "shared/report");
  ASSERT_EQ(lchown((dir / "shared/report").c_str(), 65534, 65534), 0);
  const TResult planted = Run("--quiet --report " + Quoted(dir / "shared/report") + " " + Quoted(list));
  EXPECT_EQ(planted.Status, 2);
  EXPECT_NE(planted.Err.find("it is a link another user owns in a folder anyone may write in; not followed"),
            std::string::npos)
      << planted.Err;
  EXPECT_TRUE(fs::is_empty(dir / "rootonly"));
  ASSERT_EQ(lchown((dir / "shared/report").c_str(), 0, 0), 0);
  EXPECT_EQ(Run("--quiet --report " + Quoted(dir / "shared/report") + " " + Quoted(list)).Status, 0);
  EXPECT_TRUE(fs::exists(dir / "rootonly/index.html"));
}

}  // namespace
