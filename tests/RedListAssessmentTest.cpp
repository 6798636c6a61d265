// The red list of a front end that assesses taxon by taxon (the page's view)
// against vanterra-batch on the same files (tests/red-lists): the same table
// byte for byte, the same lines on standard error, the same fault for a file
// that cannot be read; and the same whether its bytes come whole or in slices.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/RedListAssessment.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TSaid {
  int Status = 0;
  std::string Out;
  std::string Err;
};

// What vanterra-batch says of the file, named as the page names it (by its
// name alone), with its defaults.
TSaid Program(const fs::path& file, const fs::path& work) {
  const std::string command = "cd '" + file.parent_path().string() + "' && '" VANTERRA_BATCH_PROGRAM "' --quiet '" +
                              file.filename().string() + "' >'" + (work / "out").string() + "' 2>'" +
                              (work / "err").string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(work / "out"), Read(work / "err")};
}

// The same as the assessment taxon by taxon says it.
TSaid Stepwise(const fs::path& file, std::size_t slice) {
  const std::string bytes = Read(file);
  TRedListAssessment list(file.filename().string(), FindEncoding(bytes));
  for (std::size_t at = 0; at < bytes.size(); at += slice) {
    list.Add(std::string_view(bytes).substr(at, slice));
    while (list.AssessNext()) {
    }
  }
  list.Close();
  while (list.AssessNext()) {
  }
  EXPECT_TRUE(list.ReadAll());
  TSaid said;
  for (const std::string& line : list.Messages()) said.Err += line + "\n";
  if (!list.Failure().empty()) {
    said.Err += "vanterra-batch: " + list.Failure() + "\n(see vanterra-batch --help)\n";
    said.Status = 2;
    return said;
  }
  said.Out = list.Table();
  said.Status = list.FailedRows() > 0 ? 1 : 0;
  return said;
}

TEST(RedListAssessment, SaysWhatTheProgramSaysOfEveryFile) {
  const fs::path work = fs::temp_directory_path() / ("vanterra-red-lists-" + std::to_string(getpid()));
  fs::create_directories(work);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(VANTERRA_RED_LISTS)) {
    const TSaid program = Program(entry.path(), work);
    for (std::size_t slice : {std::size_t{1} << 20, std::size_t{5}}) {
      const TSaid stepwise = Stepwise(entry.path(), slice);
      const std::string what = entry.path().filename().string() + " in slices of " + std::to_string(slice);
      EXPECT_EQ(stepwise.Status, program.Status) << what;
      EXPECT_EQ(stepwise.Out, program.Out) << what;
      EXPECT_EQ(stepwise.Err, program.Err) << what;
    }
    ++files;
  }
  EXPECT_GE(files, 10);
  fs::remove_all(work);
}

}  // namespace
