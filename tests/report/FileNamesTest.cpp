// The file names of a report's pages and pictures: safe on every file system
// a report is copied to, and compared as those that ignore case and
// normalisation compare them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/FileNames.h"

namespace {

TEST(SafeFileName, KeepsNamesAndRefusesPaths) {
  const std::string longName = std::string(199, 'x') + "カ";
  const std::pair<std::string, std::string> names[] = {
      {"Erythronium japonicum", "Erythronium japonicum"},
      {"カタクリ", "カタクリ"},
      {"../../etc/passwd", "_.._.._etc_passwd"},
      {"a/b\\c:d*e?f\"g<h>i|j\nk", "a_b_c_d_e_f_g_h_i_j_k"},
      {".hidden", "_.hidden"},
      {"", "_"},
      {longName, std::string(199, 'x')},  // cut between characters
  };
  for (const auto& [name, safe] : names) EXPECT_EQ(SafeFileName(name), safe) << name;
}

// What Windows keeps for its devices or drops, and what hides or reorders a
// name as shown, never reach a file name.
TEST(SafeFileName, RefusesDeviceNamesTrailingDotsAndHiddenControls) {
  const std::pair<std::string, std::string> names[] = {
      {"CON", "_CON"},
      {"nul", "_nul"},
      {"Aux.tar", "_Aux.tar"},
      {"COM1", "_COM1"},
      {"lpt9 ", "_lpt9_"},
      {"CONIN$", "_CONIN$"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"Abc.", "Abc_"},
      {"Abc ", "Abc_"},
      {std::string(199, 'x') + ". x", std::string(199, 'x') + "_"},  // a dot at the end once cut
      {"evil\u202Elmth.exe", "evil_lmth.exe"},
      {"a\u2066b\u2069c\u200Fd\u061Ce", "a_b_c_d_e"},
      {"a\u0085b\u009Bc\x7F", "a_b_c_"},
      {"\x1b]0;x\x07", "_]0;x_"},
      {"a\xFF\xFE", "a\xFF\xFE"},  // bytes that are no UTF-8 (the reader lets none through) as they are
  };
  for (const auto& [name, safe] : names) EXPECT_EQ(SafeFileName(name), safe) << name;
}

TEST(FoldedFileName, FoldsCaseAndNormalisation) {
  const std::vector<std::vector<std::string>> alike{
      {"Abc", "abc", "ABC"},
      {"index", "INDEX", "Index"},
      {"\u00C5ngstr\u00F6m", "A\u030Angstro\u0308m", "\u212Bngstr\u00D6m",
       "\u00E5NGSTR\u00D6M"},  // Å, ö; the Ångström sign
      {"Stra\u00DFe", "STRASSE", "strasse"},
      {"\u1E0B\u0323", "d\u0323\u0307", "D\u0307\u0323", "\u1E0D\u0307"},  // marks of two classes in either order
      {"\uAC00\uD7A3", "\u1100\u1161\u1112\u1175\u11C2"},                  // Hangul syllables
      {"\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", "\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3"},  // final sigma
  };
  for (const std::vector<std::string>& names : alike)
    for (const std::string& name : names) EXPECT_EQ(FoldedFileName(name), FoldedFileName(names[0])) << name;
  const std::vector<std::string> apart{"Abc", "Abd", "Ab", "A\u0301bc", "\u00C0bc", "ｶﾀｸﾘ", "カタクリ", "-"};
  for (std::size_t i = 0; i < apart.size(); ++i)
    for (std::size_t j = i + 1; j < apart.size(); ++j)
      EXPECT_NE(FoldedFileName(apart[i]), FoldedFileName(apart[j])) << apart[i] << " " << apart[j];
  EXPECT_EQ(FoldedFileName("A\u030Angstr\u00F6m"), "a\u030Angstro\u0308m");
}

}  // namespace
