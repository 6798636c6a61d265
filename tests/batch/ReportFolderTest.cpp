// vanterra-batch --report in a folder used before: the folder replaced whole,
// a folder holding files the program did not write refused, a run killed
// part way leaving the old report as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/batch/BatchProgramRun.h"

namespace {

// Every file below `folder` with its bytes, by its path there.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
  return files;
}

// The names in `folder` (hidden ones too).
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BatchProgram, AReportReplacesTheOneBeforeItWhole) {
  const fs::path first = Write("first.csv", List);
  const fs::path second = Write("second.csv", Header + "Delta,3,1,0,0,2,1,1,1,1,1,20\n");
  ASSERT_EQ(Run("--quiet --report " + Quoted(dir / "d") + " " + Quoted(first)).Status, 0);
  EXPECT_EQ(Names(dir / "d"), (std::vector<std::string>{".vanterra-report", "Alpha.html", "Beta, var. b.html",
                                                        "Gamma.html", "index.html"}));
  fs::permissions(dir / "d", static_cast<fs::perms>(0750));
  const TResult r = Run("--quiet --report " + Quoted(dir / "d") + " " + Quoted(second));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Names(dir / "d"), (std::vector<std::string>{".vanterra-report", "Delta.html", "index.html"}))
      << "no page of the list before survives";
  EXPECT_EQ(Read(dir / "d/.vanterra-report").substr(Read(dir / "d/.vanterra-report").find('\n') + 1),
            "Delta.html\nindex.html\n");
  EXPECT_EQ(fs::status(dir / "d").permissions(), static_cast<fs::perms>(0750)) << "the folder keeps its mode";
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"d", "err.txt", "first.csv", "out.txt", "second.csv", "stdin.txt"}))
      << "nothing is left beside it";
}

// A file the program did not write is named and left as it was, with the
// report around it; and the outputs keep out of the folder.
TEST_F(BatchProgram, AReportFolderHoldingOtherFilesIsRefused) {
  const fs::path list = Write("list.csv", List);
  ASSERT_EQ(Run("--quiet --report " + Quoted(dir / "report") + " " + Quoted(list)).Status, 0);
  fs::create_directories(dir / "empty");
  const std::map<std::string, std::string> report = Files(dir / "report");
  struct TCase {
    std::string Folder;
    std::string Foreign;
    bool Directory;
  };
  for (const TCase& c : {TCase{"empty", "notes.txt", false}, TCase{"report", "notes.txt", false},
                         TCase{"report", "photos", true}, TCase{"report", ".part-0123456789abcdef", false}}) {
    const fs::path folder = dir / c.Folder;
    if (c.Directory) {
      fs::create_directories(folder / c.Foreign);
    } else {
      Write(c.Folder + "/" + c.Foreign, "mine\n");
    }
    const std::map<std::string, std::string> before = Files(folder);
    const TResult r = Run("--quiet --report " + Quoted(folder) + " " + Quoted(list));
    EXPECT_EQ(r.Status, 2) << c.Foreign;
    EXPECT_NE(r.Err.find("cannot write the report in " + folder.string() + ": it holds a file vanterra-batch did " +
                         "not write (" + c.Foreign + "), and the report replaces its folder whole"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(Files(folder), before) << c.Foreign;
    EXPECT_TRUE(fs::exists(folder / c.Foreign));
    fs::remove_all(folder / c.Foreign);
  }
  EXPECT_EQ(Files(dir / "report"), report);

  for (const char* option : {"-o", "--record", "--sensitivity"}) {
    const TResult r = Run("--quiet --report " + Quoted(dir / "report") + " " + option + " " +
                          Quoted(dir / "report/table.csv") + " " + Quoted(list));
    EXPECT_EQ(r.Status, 2) << option;
    EXPECT_NE(r.Err.find(std::string(option) + " names " + (dir / "report/table.csv").string() +
                         ", in the folder of --report, which the report replaces whole"),
              std::string::npos)
        << r.Err;
  }
  const TResult charts =
      Run("--quiet --report " + Quoted(dir / "report") + " --chart " + Quoted(dir / "report/c") + " " + Quoted(list));
  EXPECT_EQ(charts.Status, 2);
  EXPECT_NE(charts.Err.find("--chart names " + (dir / "report/c").string() + ", below the folder of --report"),
            std::string::npos)
      << charts.Err;
  EXPECT_EQ(Files(dir / "report"), report);
}

// A second list whose first taxon is done at once and whose second would
// take hours, killed once the first's new page is written: the folder holds
// the first run's index and pages, as they were.
TEST_F(BatchProgram, AKilledRunLeavesTheOldReportAsItWas) {
  const fs::path first = Write("first.csv", Header + "Alpha,3,1,0,0,2,1,1,1,1,1,20\n");
  ASSERT_EQ(Run("--quiet --report " + Quoted(dir / "d") + " " + Quoted(first)).Status, 0);
  const std::map<std::string, std::string> before = Files(dir / "d");
  const fs::path second =
      Write("second.csv", Header + "Alpha,9,1,0,0,1,0,0,0,0,9,20\nSlow,0,0,0,900,900,0,0,0,0,0,100000000\n");
  const std::string command = "exec '" VANTERRA_BATCH_PROGRAM "' --quiet -j 2 --draws 10 --report " +
                              Quoted(dir / "d") + " " + Quoted(second) + " >/dev/null 2>&1";
  for (const int signal : {SIGTERM, SIGKILL}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Alpha's new page, wherever the run writes it; a minute at most on a loaded machine.
    bool written = false;
    for (int tries = 0; !written && tries < 6000; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::error_code error;
      for (auto entry = fs::recursive_directory_iterator(dir, error);
           !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
        if (entry->path().filename() == "Alpha.html" && Read(entry->path()).find("Slow") == std::string::npos &&
            Read(entry->path()) != before.at("Alpha.html") && Read(entry->path()).ends_with("</html>\n"))
          written = true;
    }
    EXPECT_TRUE(written) << "the new page was never written";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(Files(dir / "d"), before) << "the old index with the old pages, after signal " << signal;
    if (signal == SIGTERM) {
      EXPECT_EQ(WEXITSTATUS(status), 143);
      EXPECT_EQ(Names(dir),
                (std::vector<std::string>{"d", "err.txt", "first.csv", "out.txt", "second.csv", "stdin.txt"}))
          << "nothing half-written is left";
    }
  }
}

}  // namespace
