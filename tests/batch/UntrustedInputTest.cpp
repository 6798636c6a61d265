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

}  // namespace
