#pragma once
// vanterra-batch run as a user runs it, for the program's tests: a folder of
// the test's own, files written into it, the program's exit status and what
// it wrote, and a small list.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    dir = fs::temp_directory_path() / ("vanterra-batch-test-" + std::to_string(getpid()) + "-" +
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
  // Runs the program with these arguments (already quoted for the shell),
  // after `wrapper` where given (a command that runs it). Few Dirichlet draws
  // unless a test asks for its own: the bounds are tested elsewhere.
  TResult Run(const std::string& arguments, const std::string& input = "", const std::string& wrapper = "",
              const std::string& program = VANTERRA_BATCH_PROGRAM) {
    const fs::path in = Write("stdin.txt", input);
    const std::string draws = arguments.find("--draws") == std::string::npos ? "--draws 10 " : "";
    const std::string command = wrapper + " '" + program + "' " + draws + arguments + " <'" + in.string() + "' >'" +
                                (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out.txt"), Read(dir / "err.txt")};
  }
  std::string Quoted(const fs::path& p) const { return "'" + p.string() + "'"; }
  // Runs the program as another user where the tests run as root (after
  // `limit`, a command that runs it), from a copy in the test's folder: the
  // build tree may lie below a home only root may enter.
  TResult RunAsAnotherUser(const std::string& arguments, const std::string& limit = "") {
    if (geteuid() != 0) return Run(arguments, "", limit);
    const fs::path copy = dir / "vanterra-batch";
    fs::copy_file(VANTERRA_BATCH_PROGRAM, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return Run(arguments, "", "runuser -u nobody -- " + limit, copy.string());
  }
};

inline const std::string Header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n";
inline const std::string List = Header +
                                "Alpha,3,1,0,0,2,1,1,1,1,1,200\n\"Beta, var. b\",0,0,0,1,1,0,0,0,0,1,100\n"
                                "Gamma,10,0,0,0,0,0,0,0,0,5,50\n";

inline std::size_t Lines(const std::string& s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}
