// Temporary files that replace their target whole: made without a name or
// under one no one can foresee, never through a link, nothing left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "batch/HalfWritten.h"

namespace {

namespace fs = std::filesystem;

class HalfWritten : public ::testing::TestWithParam<bool> {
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

INSTANTIATE_TEST_SUITE_P(Kinds, HalfWritten, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) {
                           return kind.param ? std::string("Named") : std::string("WithoutAName");
                         });

}  // namespace
