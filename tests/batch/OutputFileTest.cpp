// Temporary files that replace their target whole: made without a name or
// under one no one can foresee, never through a link, nothing left behind;
// the files of a run told apart and checked before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/HalfWritten.h"
#include "batch/OutputFile.h"

namespace {

namespace fs = std::filesystem;

class OutputFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vanterra-half-written-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }
  static std::string Read(const fs::path& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
};

class HalfWritten : public OutputFiles, public ::testing::WithParamInterface<bool> {};

// A link where the target will be is replaced by the file, not followed.
TEST_P(HalfWritten, ReplacesALinkAtItsTargetAndLeavesNothingElse) {
  std::ofstream(dir / "elsewhere") << "untouched";
  fs::create_symlink(dir / "elsewhere", dir / "target");
  {
    THalfWritten file(dir / "target", GetParam());
    const int fd = file.Create();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "whole", 5), 5);
    EXPECT_EQ(Names().size(), GetParam() ? 3u : 2u);
    file.Commit();
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"elsewhere", "target"}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "target")));
  EXPECT_EQ(Read(dir / "target"), "whole");
  EXPECT_EQ(Read(dir / "elsewhere"), "untouched");
}

TEST_P(HalfWritten, LeavesNothingWhenNotCommitted) {
  {
    THalfWritten file(dir / "target", GetParam());
    ASSERT_GE(file.Create(), 0);
    EXPECT_EQ(Names().size(), GetParam() ? 1u : 0u) << "a name only where asked for";
  }
  EXPECT_TRUE(Names().empty());
}

// Two files beside one target are two, each under a name of its own.
TEST_P(HalfWritten, NamesAreNotForeseeable) {
  THalfWritten first(dir / "target", GetParam());
  THalfWritten second(dir / "target", GetParam());
  ASSERT_GE(first.Create(), 0);
  ASSERT_GE(second.Create(), 0);
  if (GetParam()) {
    const std::set<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) EXPECT_EQ(name.size(), std::string("target.part-").size() + 16) << name;
  }
  second.Commit();
  first.Commit();
  EXPECT_EQ(Names(), (std::set<std::string>{"target"}));
}

// The input and the outputs, each one file however it is named: a clash is
// found before anything is read or written.
// Written piece by piece, the file is replaced whole at the end; a file not
// finished leaves the one it was to replace as it was, and nothing beside it.
TEST_F(OutputFiles, WrittenInPiecesReplaceWholeOrNotAtAll) {
  const fs::path target = dir / "table.csv";
  std::ofstream(target) << "old\n";
  const std::string piece(40000, 'x');
  {
    TOutputFile file(target.string());
    for (int i = 0; i < 5; ++i) file.Write(piece);
    EXPECT_EQ(Read(target), "old\n") << "not yet replaced";
  }
  EXPECT_EQ(Read(target), "old\n");
  EXPECT_EQ(Names(), std::set<std::string>{"table.csv"});
  TOutputFile file(target.string());
  for (int i = 0; i < 5; ++i) file.Write(piece);
  file.Finish();
  EXPECT_EQ(Read(target), piece + piece + piece + piece + piece);
  EXPECT_EQ(Names(), std::set<std::string>{"table.csv"});
}

TEST_F(OutputFiles, NamedTwiceClash) {
  std::ofstream(dir / "list.csv") << "taxon\n";
  fs::create_symlink(dir / "list.csv", dir / "link.csv");
  fs::create_hard_link(dir / "list.csv", dir / "hard.csv");
  fs::create_directory(dir / "sub");
  const std::string list = (dir / "list.csv").string();
  const auto clash = [&](const std::string& other, const std::string& third = "") {
    std::vector<TNamedFile> files{{"FILE", list}, {"-o", (dir / other).string()}};
    if (!third.empty()) files.push_back({"--record", (dir / third).string()});
    return FileClash(files);
  };
  EXPECT_EQ(clash("list.csv"), "FILE and -o both name " + list);
  EXPECT_EQ(clash("link.csv"), "FILE and -o both name " + list + " (as " + (dir / "link.csv").string() + ")");
  EXPECT_NE(clash("hard.csv"), "");
  EXPECT_NE(clash("table.csv", "sub/../table.csv"), "") << "a file still to be made";
  EXPECT_EQ(clash("table.csv", "record.jsonl"), "");
  EXPECT_EQ(FileClash({{"FILE", "-"}, {"-o", "-"}}), "") << "standard input is no file";
}

TEST_F(OutputFiles, OutputsThatCannotBeWrittenAreFoundBeforehand) {
  EXPECT_NO_THROW(CheckWritable((dir / "new.csv").string()));
  const std::string missing = (dir / "missing" / "new.csv").string();
  try {
    CheckWritable(missing);
    ADD_FAILURE() << "a folder that is not there";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + missing + ": No such file or directory");
  }
  EXPECT_THROW(CheckWritable(dir.string()), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HalfWritten, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                           return kind.param ? std::string("Named") : std::string("WithoutAName");
                         });

}  // namespace
