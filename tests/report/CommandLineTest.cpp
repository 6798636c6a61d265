// The command lines the front ends write for their users to paste: read back
// by a shell, each is the words it was made of, and runs nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/CommandLine.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, QuotesEveryWordAShellWouldReadIntoExactly) {
  const std::vector<std::pair<std::string, std::string>> words{
      {"list.csv", "list.csv"},
      {"--generation-column=gen", "--generation-column=gen"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"$(touch x)", "'$(touch x)'"},
      {"~/list.csv", "'~/list.csv'"},
      {"*.csv", "'*.csv'"},
      {"カタクリ.csv", "'カタクリ.csv'"},
  };
  for (const auto& [word, quoted] : words) EXPECT_EQ(ShellQuoted(word), quoted) << word;
}

// Runs `line` in bash, in `dir`, with vanterra-batch a function that prints
// its arguments, one a line.
std::string ShellWords(const std::string& line, const fs::path& dir) {
  const std::string script = "cd '" + dir.string() + "' && vanterra-batch() { printf '%s\\n' \"$@\"; }; " + line;
  const std::string command = "bash -c " + ShellQuoted(script);
  std::unique_ptr<FILE, int (*)(FILE*)> shell(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  for (std::size_t n; shell && (n = fread(buffer.data(), 1, buffer.size(), shell.get())) > 0;)
    out.append(buffer.data(), n);
  return out;
}

TEST(CommandLine, TheBatchCommandOfAHostileFileNameRunsNothingElse) {
  const fs::path dir = fs::temp_directory_path() / ("vanterra-command-line-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const std::string source : {"list $(touch PWNED) `touch PWNED2`; touch PWNED3 & x.csv", "it's a list.csv"}) {
    const std::string line = BatchCommandLine(500, 40, TAttitude::Precautionary, "gen years", source);
    EXPECT_EQ(ShellWords(line, dir),
              "--runs\n500\n--draws\n40\n--attitude\nprecautionary\n--generation-column\ngen years\n" + source + "\n");
    for (const char* planted : {"PWNED", "PWNED2", "PWNED3"}) EXPECT_FALSE(fs::exists(dir / planted)) << planted;
  }
  EXPECT_EQ(BatchCommandLine(10000, 1000, TAttitude::Best, "generation_years", "list.csv"),
            "vanterra-batch --runs 10000 --draws 1000 --attitude best list.csv");
  EXPECT_EQ(BatchCommandLine(10000, 1000, TAttitude::Best, "generation_years", "list.csv", 0.25),
            "vanterra-batch --runs 10000 --draws 1000 --attitude best --protection-success 0.25 list.csv");
  fs::remove_all(dir);
}

}  // namespace
