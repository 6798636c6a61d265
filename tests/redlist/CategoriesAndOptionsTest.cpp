// The category table and the names a list's options take, as every front
// end reads them.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "redlist/CategoryTable.h"
#include "redlist/ListOptions.h"
#include "redlist/TaxonRow.h"

namespace {

// Each category once, read back by its code in any case and by its Japanese
// name; the threatened ones ranked VU 1, EN 2, CR 3 in the table's order,
// the scale of threat falling along it to "-" but for those off it.
TEST(CategoryTable, EachCategoryOnceAndReadByEveryName) {
  std::set<std::string_view> codes;
  std::set<std::string_view> names;
  int lastThreat = 4;
  int lastChange = 7;
  for (const TCategoryKind& kind : CategoryKinds) {
    EXPECT_TRUE(codes.insert(kind.Code).second) << kind.Code;
    EXPECT_TRUE(names.insert(kind.Japanese).second) << kind.Japanese;
    EXPECT_EQ(CategoryKindOf(kind.Code), &kind);
    EXPECT_EQ(ListedCategoryCode(kind.Code), std::string(kind.Code));
    EXPECT_EQ(ListedCategoryCode(ColumnKey(kind.Code)), std::string(kind.Code));
    EXPECT_EQ(ListedCategoryCode(kind.Japanese), std::string(kind.Code));
    EXPECT_EQ(kind.TextColour.empty(), kind.Colour.empty()) << kind.Code;
    if (kind.ThreatRank > 0) {
      EXPECT_EQ(kind.ThreatRank, lastThreat - 1) << kind.Code;
      lastThreat = kind.ThreatRank;
    }
    if (kind.ChangeRank >= 0) {
      EXPECT_LE(kind.ChangeRank, lastChange) << kind.Code;
      lastChange = kind.ChangeRank;
    }
  }
  EXPECT_EQ(lastThreat, 1);
  EXPECT_EQ(ListedCategoryCode("絶滅危惧Ⅱ類"), "VU");
  EXPECT_EQ(ListedCategoryCode("絶滅危惧I類"), std::nullopt);
  EXPECT_EQ(CategoryKindOf("LP"), nullptr);
  // The program's own: what a criterion gives, and DD, have badge colours.
  std::string program;
  for (const TCategoryKind& kind : CategoryKinds)
    if (!kind.Colour.empty()) program += std::string(kind.Code) + (kind.FromCriteria ? " " : "* ");
  EXPECT_EQ(program, "CR EN VU NT DD* - ");
}

TEST(ListOptions, EncodingsAndDelimitersByEveryName) {
  const struct {
    const char* Name;
    std::optional<TEncoding> Encoding;
  } encodings[] = {{"utf-8", TEncoding::Utf8},      {"UTF8", TEncoding::Utf8},  {"cp932", TEncoding::Cp932},
                   {"Shift_JIS", TEncoding::Cp932}, {"sjis", TEncoding::Cp932}, {"Shift-JIS", TEncoding::Cp932},
                   {"latin1", std::nullopt},        {"", std::nullopt},         {"utf-16", std::nullopt}};
  for (const auto& c : encodings) EXPECT_EQ(EncodingNamed(c.Name), c.Encoding) << c.Name;
  const struct {
    const char* Name;
    std::optional<char> Delimiter;
  } delimiters[] = {{",", ','},    {";", ';'},          {"\t", '\t'},       {"\\t", '\t'},
                    {"TAB", '\t'}, {"|", std::nullopt}, {"", std::nullopt}, {",,", std::nullopt}};
  for (const auto& c : delimiters) EXPECT_EQ(DelimiterNamed(c.Name), c.Delimiter) << c.Name;
}

}  // namespace
