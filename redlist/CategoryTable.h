#pragma once
// The red-list categories a list may hold, in the order of the scale of
// threat (EX first, "-" last): each one's code as the table writes it, its
// rank among the threatened categories, its place on the scale of threat,
// its badge's colours and its names in Japanese and in English. The reader of
// an assessor's categories, the criteria's ranks, the program's closing
// count, the report, the browser page (as data) and R (its factor levels)
// all read it. Standard library only.

#include <array>
#include <string_view>

struct TCategoryKind {
  std::string_view Code;  // as red_list_category writes it; "-" where no criterion is met at VU
  int ThreatRank;         // VU 1, EN 2, CR 3 (IUCN Red List Categories and Criteria v3.1, section IV); 0 else
  // Its place on the scale of threat, by which a change since an earlier
  // listing is up or down; -1 for DD, NE and NA, which are off the scale
  // (the Categories and Criteria v3.1, section IV and figure 1). "-" and LC
  // share a place: "-" stands for LC where criterion B is not assessed.
  int ChangeRank;
  // Whether a criterion gives it: the threatened ones, the NT of the
  // listing and of criterion E's column, and "-"; the program's counts and
  // R's ordered factor hold these.
  bool FromCriteria;
  // Its badge's colours; empty for a category only an assessor gives, whose
  // badge is plain and which a count shows only where a taxon is in it.
  std::string_view Colour;
  std::string_view TextColour;
  std::string_view Japanese;  // as the Japanese red lists name it
  std::string_view English;
};

inline constexpr std::array<TCategoryKind, 12> CategoryKinds{{
    {"EX", 0, 6, false, "", "", "絶滅", "Extinct"},
    {"EW", 0, 5, false, "", "", "野生絶滅", "Extinct in the Wild"},
    {"RE", 0, 5, false, "", "", "地域絶滅", "Regionally Extinct"},
    {"CR", 3, 4, true, "#d81e05", "#fff", "絶滅危惧IA類", "Critically Endangered"},
    {"EN", 2, 3, true, "#fc7f3f", "#000", "絶滅危惧IB類", "Endangered"},
    {"VU", 1, 2, true, "#f9e814", "#000", "絶滅危惧II類", "Vulnerable"},
    {"NT", 0, 1, true, "#cce226", "#000", "準絶滅危惧", "Near Threatened"},
    {"LC", 0, 0, false, "", "", "低懸念", "Least Concern"},
    {"DD", 0, -1, false, "#d1d1c6", "#000", "情報不足", "Data Deficient"},
    {"NE", 0, -1, false, "", "", "未評価", "Not Evaluated"},
    {"NA", 0, -1, false, "", "", "適用外", "Not Applicable"},
    {"-", 0, 0, true, "#fff", "#000", "該当なし", "no criterion met"},
}};

// The category of a code, or nullptr for a code that is none of them.
constexpr const TCategoryKind* CategoryKindOf(std::string_view code) {
  for (const TCategoryKind& kind : CategoryKinds)
    if (kind.Code == code) return &kind;
  return nullptr;
}
