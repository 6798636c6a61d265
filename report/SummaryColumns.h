#pragma once
// The columns of a red list's summary for people: the report's index and the
// browser page's table show the same columns of the assessed table, in this
// order, each by its kind. Standard library only.

#include <array>
#include <string_view>

// How a summary column is shown and sorted:
//   Taxon     the taxon's name (the index links it to the taxon's page), by text;
//   Text      a cell as written, by text;
//   Category  a badge (redlist/CategoryTable.h), by the category's threat rank;
//   Percent   a percentage with its interval (the Low and High cells), by number;
//   Years     a number of years, by number; ">1000" (longer than the runs
//             follow) sorts after every number;
//   Count     a whole number, by number; an empty cell sorts after every number.
enum class TSummaryKind { Taxon, Text, Category, Percent, Years, Count };

struct TSummaryColumn {
  std::string_view Cell;  // the assessed table's column
  TSummaryKind Kind;
  std::string_view Japanese;    // the page's heading, in Japanese
  std::string_view English;     // and in English
  std::string_view Index;       // the report index's heading, in both
  std::string_view Class = {};  // the index's class of its cells, where it has one
  std::string_view Low = {};    // Percent: the interval's ends
  std::string_view High = {};
};

inline constexpr std::array<TSummaryColumn, 9> SummaryColumns{{
    {"taxon", TSummaryKind::Taxon, "分類群", "Taxon", "分類群 / taxon"},
    {"red_list_category", TSummaryKind::Category, "評価区分", "Listed category", "評価区分 / listed"},
    {"red_list_best", TSummaryKind::Category, "最良推定", "Best estimate", "最良推定 / best estimate"},
    {"red_list_range", TSummaryKind::Text, "妥当な範囲", "Plausible range", "妥当な範囲 / plausible range", "range"},
    {"criteria", TSummaryKind::Text, "該当する基準", "Criteria met", "基準 / criteria", "criteria"},
    {"exact_100", TSummaryKind::Percent, "100年後の絶滅確率", "P(extinct in 100 y)", "P(100 y) %", "", "exact_lo_100",
     "exact_hi_100"},
    {"median_extinction_years", TSummaryKind::Years, "絶滅までの中央値", "Median time to extinction",
     "中央値 / median y"},
    {"protected_red_list_category", TSummaryKind::Category, "保護下の評価区分", "Listed under protection",
     "保護下 / protected"},
    {"protect_total", TSummaryKind::Count, "一段下げるのに守るメッシュ", "Meshes to protect for a step down",
     "追加保護 / meshes to protect"},
}};

// The kind's name as the page's script knows it: "taxon", "text", "category", "percent", "years", "count".
constexpr std::string_view SummaryKindName(TSummaryKind kind) {
  switch (kind) {
    case TSummaryKind::Taxon:
      return "taxon";
    case TSummaryKind::Text:
      return "text";
    case TSummaryKind::Category:
      return "category";
    case TSummaryKind::Percent:
      return "percent";
    case TSummaryKind::Years:
      return "years";
    case TSummaryKind::Count:
      return "count";
  }
  return "text";
}
