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

// The report's pages and the pictures never take the place of the list or
// another output: its index, which cannot move, is refused as an output
// before the run, a list in the report's folder (which is replaced whole) is
// refused as a file the program did not write, and pictures beside the list
// and the outputs take other names.
TEST_F(BatchProgram, TheReportKeepsClearOfTheInputAndTheOutputs) {
  fs::create_directories(dir / "d");
  const std::string text = Header + "First,3,1,0,0,2,1,1,1,1,1,20\nSecond,1,0,0,0,1,0,0,0,0,1,20\n";
  const TResult index = Run("--quiet --report " + Quoted(dir / "d") + " -o " + Quoted(dir / "d/index.html") + " " +
                            Quoted(Write("list.csv", text)));
  EXPECT_EQ(index.Status, 2);
  EXPECT_NE(index.Err.find("-o and --report's index both name " + (dir / "d/index.html").string()), std::string::npos)
      << index.Err;
  EXPECT_FALSE(fs::exists(dir / "d/index.html"));
  const fs::path list = Write("d/Second.html", text);
  const TResult inside = Run("--quiet --report " + Quoted(dir / "d") + " " + Quoted(list));
  EXPECT_EQ(inside.Status, 2);
  EXPECT_NE(inside.Err.find("it holds a file vanterra-batch did not write (Second.html)"), std::string::npos)
      << inside.Err;
  EXPECT_EQ(Read(list), text);

  const fs::path beside = Write("Second.png", text);
  const TResult r = Run("--quiet --chart " + Quoted(dir) + " -o " + Quoted(dir / "first.png") + " --record " +
                        Quoted(dir / "INDEX.png") + " --report " + Quoted(dir / "r") + " " + Quoted(beside));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Read(beside), text);
  EXPECT_TRUE(Read(dir / "first.png").starts_with("taxon,")) << "the table";
  EXPECT_TRUE(Read(dir / "INDEX.png").starts_with("{")) << "the record";
  for (const char* chart : {"First-2.png", "Second-2.png"}) EXPECT_EQ(Read(dir / chart).substr(1, 3), "PNG") << chart;
  for (const char* page : {"First.html", "Second.html", "index.html"})
    EXPECT_NE(Read(dir / "r" / page).find("<!DOCTYPE html>"), std::string::npos) << page;
}

// Files of the report that cannot be written fail the run: what stands in the
// index's way found before it, pages as they come (in files of at most 20 KB:
// a page is some 70 KB, the table and the index under 10 KB), said with the
// failures and in the summary.
TEST_F(BatchProgram, AReportThatCannotBeWrittenIsAFailure) {
  const fs::path list = Write("list.csv", List);
  fs::create_directories(dir / "d/index.html");
  const TResult index = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list));
  EXPECT_EQ(index.Status, 2);
  EXPECT_NE(index.Err.find("cannot write the report in " + (dir / "d").string() +
                           ": it holds a file vanterra-batch did not write (index.html)"),
            std::string::npos)
      << index.Err;
  EXPECT_FALSE(fs::exists(dir / "table.csv"));
  EXPECT_FALSE(fs::exists(dir / "d/Alpha.html"));

  fs::remove(dir / "d/index.html");
  const TResult pages = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list),
                            "", "sh -c 'ulimit -f 40; trap \"\" XFSZ; exec \"$0\" \"$@\"'");
  EXPECT_EQ(pages.Status, 1);
  EXPECT_NE(pages.Err.find(list.string() + ":2: cannot write the report " + (dir / "d/Alpha.html").string() +
                           ": File too large"),
            std::string::npos)
      << pages.Err;
  EXPECT_NE(pages.Err.find("3 taxa assessed, 0 rows failed, 3 files not written; "), std::string::npos) << pages.Err;
  EXPECT_EQ(Lines(Read(dir / "table.csv")), 4u);
  EXPECT_EQ(Read(dir / "d/index.html").find("href=\"Alpha.html\""), std::string::npos);
  EXPECT_NE(Read(dir / "d/index.html").find("<span data-csv=\"taxon\">Alpha</span>"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "d/Alpha.html"));
}

// A name of 300,000 characters is shown by its first ShownNameCharacters - 1
// and an ellipsis (the pages, the index, standard error), and kept whole in
// the table and the record: a page is not some fifty times the name.
TEST_F(BatchProgram, ALongNameIsShownShortened) {
  const std::string name(300000, 'N');
  const std::string shown = std::string(199, 'N') + "…";
  const std::string row = name + ",3,1,0,0,2,1,1,1,1,1,20\n";
  const fs::path list = Write("list.csv", Header + row + row);
  const TResult r = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " --record " +
                        Quoted(dir / "record.jsonl") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 0) << r.Err.substr(0, 500);
  EXPECT_NE(r.Err.find("warning: taxon \"" + shown + "\" is also on line 2"), std::string::npos);
  EXPECT_LT(r.Err.size(), 2000u);
  EXPECT_NE(Read(dir / "table.csv").find("\n" + name + ","), std::string::npos);
  EXPECT_NE(Read(dir / "record.jsonl").find("\"" + name + "\""), std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir / "d")) {
    const std::string page = Read(entry.path());
    EXPECT_EQ(page.find(std::string(201, 'N')), std::string::npos) << entry.path();
    if (entry.path().extension() == ".html") {
      EXPECT_NE(page.find(shown), std::string::npos) << entry.path();
    }
    EXPECT_LT(page.size(), 200000u) << entry.path();
  }
}

// A list of many bad rows: each is said as it comes, none held to the end;
// the index lists the first thousand and counts the rest.
TEST_F(BatchProgram, ManyFailedRowsAreSaidAndCountedNotHeld) {
  std::string text = Header + "Alpha,3,1,0,0,2,1,1,1,1,1,20\n";
  for (int i = 0; i < 1003; ++i) text += "Bad" + std::to_string(i) + ",x,0,0,0,1,0,0,0,0,1,20\n";
  const fs::path list = Write("list.csv", text);
  const TResult r = Run("--report " + Quoted(dir / "d") + " -o " + Quoted(dir / "table.csv") + " " + Quoted(list));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(list.string() + ":3: column a1: "), std::string::npos) << r.Err.substr(0, 300);
  EXPECT_NE(r.Err.find(list.string() + ":1005: column a1: "), std::string::npos);
  EXPECT_LT(r.Err.find(":1004: column a1: "), r.Err.find(":1005: column a1: ")) << "in line order";
  EXPECT_NE(r.Err.find("1 taxon assessed, 1003 rows failed"), std::string::npos);
  const std::string index = Read(dir / "d/index.html");
  std::size_t failed = 0;
  for (std::size_t at = index.find("<tr class=\"failed\">"); at != std::string::npos;
       at = index.find("<tr class=\"failed\">", at + 1))
    ++failed;
  EXPECT_EQ(failed, 1001u) << "the first thousand, and a row that counts the rest";
  EXPECT_NE(index.find("<td>Bad999</td>"), std::string::npos);
  EXPECT_EQ(index.find("<td>Bad1000</td>"), std::string::npos);
  EXPECT_NE(index.find("3 more rows not assessed, not listed here"), std::string::npos);
  EXPECT_NE(index.find("rows not assessed: 1003"), std::string::npos);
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
