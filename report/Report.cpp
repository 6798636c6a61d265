// The report's pages (see Report.h): its style sheet, then each section of a
// taxon's page in the order it prints (survey, model, curve, expected plants,
// criteria, listing, what protection would change, justification,
// sensitivity, warnings, what reproduces it), with the few helpers they share
// (badges, rows, cells). Needs the report's texts and pictures and the
// uncertainty's and protection's results.
#include "report/Report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "assess/Uncertainty.h"
#include "platform/SvgCanvas.h"
#include "redlist/CategoryTable.h"
#include "redlist/ShownText.h"
#include "report/CurveChart.h"
#include "report/ProtectionChart.h"
#include "report/ReportHtml.h"
#include "report/ReportText.h"
#include "report/TornadoChart.h"

#ifndef VANTERRA_COMMIT
#define VANTERRA_COMMIT ""
#endif

namespace {

std::string H(std::string_view text) { return XmlEscaped(text); }

// A category's badge class: its code where its badge has colours of its
// own, "none" for "-", for an assessor's category and for a code that is
// none.
std::string BadgeClass(const std::string& category) {
  const TCategoryKind* kind = CategoryKindOf(category);
  return kind == nullptr || kind->Colour.empty() || kind->Code == "-" ? "none" : category;
}

// Each badge class's colours, three to a line; a text colour only where it is not black.
std::string BadgeStyles() {
  std::string css;
  int written = 0;
  for (const TCategoryKind& kind : CategoryKinds) {
    if (kind.Colour.empty()) continue;
    css += "." + BadgeClass(std::string(kind.Code)) + " { background: " + std::string(kind.Colour) + ";" +
           (kind.TextColour == "#000" ? "" : " color: " + std::string(kind.TextColour) + ";") + " }" +
           (++written % 3 == 0 ? "\n" : " ");
  }
  return css;
}

// The fonts the report is laid out for, as TSvgCanvas's texts ask for them.
const std::string Css = std::string(R"(
@page { size: A4; margin: 12mm 13mm 12mm; }
html { font-family: )") +
                        std::string(TSvgCanvas::TextFonts) +
                        R"(; font-size: 8.5pt; color: #111; line-height: 1.35; }
body { margin: 0 auto; max-width: 184mm; }
h1 { font-size: 14pt; margin: 0; }
h2 { font-size: 9.5pt; margin: 2.4mm 0 0.8mm; border-bottom: 0.3mm solid #777; break-after: avoid; }
p { margin: 0.6mm 0; }
figure, tr, p, dl { break-inside: avoid; }
figure { margin: 0.5mm 0; }
table { border-collapse: collapse; margin: 0.4mm 0; font-size: 7.5pt; line-height: 1.25; }
th, td { border: 0.2mm solid #999; padding: 0.2mm 1mm; text-align: left; vertical-align: top; }
th { background: #eef; font-weight: normal; }
td.n { text-align: right; white-space: nowrap; }
td.met { background: #fde2dc; font-weight: bold; }
table.wide { width: 100%; }
svg { width: 100%; height: auto; display: block; }
.tornado svg { width: 136mm; margin: 0 auto; }
.model { font-size: 7.5pt; }
.listing { font-size: 10pt; margin: 0.5mm 0 1mm; }
.badge { display: inline-block; min-width: 7mm; text-align: center; padding: 0 1.2mm; border-radius: 1mm;
         font-weight: bold; border: 0.2mm solid #555; }
)" + BadgeStyles() + R"(.justification p { border-left: 0.8mm solid #99b; padding-left: 2mm; margin: 0.8mm 0; }
dl { display: grid; grid-template-columns: 34mm auto; margin: 0; font-size: 7.5pt; }
dt { color: #444; } dd { margin: 0; overflow-wrap: anywhere; }
td { overflow-wrap: anywhere; }
.nowrap, .index td.range { white-space: nowrap; }
.index td.range, .index td.criteria { overflow-wrap: normal; }
.wide td:first-child { white-space: nowrap; }
.failed td { color: #a00; }
.sheet + .sheet { break-before: page; }
@media print { a { color: inherit; text-decoration: none; } }
)";

}  // namespace

std::string HtmlDocument(const std::string& title, const std::string& body, const std::string& script) {
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + H(title) +
         "</title>\n<style>" + Css + "</style>\n</head>\n<body>\n" + body + script + "</body>\n</html>\n";
}

std::string ScientificNameHtml(std::string_view name) {
  std::string html;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t end = std::min(name.find(' ', at), name.size());
    const std::string_view word = name.substr(at, end - at);
    const bool upright = word == "×" || word == "x" || word == "var." || word == "subsp." || word == "ssp." ||
                         word == "f." || word == "fo." || word == "forma" || word == "cv." || word == "agg." ||
                         word == "aff." || word == "cf." || word == "sp." || word == "spp.";
    html += upright || word.empty() ? H(word) : "<i>" + H(word) + "</i>";
    if (end < name.size()) html += ' ';
    at = end + 1;
  }
  return html;
}

std::string Badge(const std::string& category, const std::string& shown) {
  return "<span class=\"badge " + BadgeClass(category) + "\">" + (shown.empty() ? H(category) : shown) + "</span>";
}

namespace {

// A cell of the table, marked with its column.
std::string Csv(const TTableCells& cells, const std::string& column) {
  return "<span data-csv=\"" + column + "\">" + H(cells[column]) + "</span>";
}

std::string Row(std::initializer_list<std::string> cells, const char* tag = "td") {
  std::string row = "<tr>";
  for (const std::string& cell : cells) row += std::string("<") + tag + ">" + cell + "</" + tag + ">";
  return row + "</tr>\n";
}

// A table's head: a sheet break inside the table repeats it on the next sheet.
std::string Head(std::initializer_list<std::string> cells) { return "<thead>" + Row(cells, "th") + "</thead>\n"; }

std::string Fixed(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The taxon as the assessor files it: its names, then every column of the
// assessor's, the known ones named in both languages, the rest as written.
std::string AssessorHead(const TTaxon& t, const TAssessment& a) {
  std::string html;
  if (const std::string_view latin = t.Field("scientific_name"); !latin.empty())
    html += "<p class=\"name\">" + ScientificNameHtml(latin) +
            (t.Field("authority").empty() ? "" : " " + H(t.Field("authority"))) +
            (t.Field("family").empty() ? "" : " · " + H(t.Field("family"))) + "</p>\n";
  if (a.Listing.ByAssessor())
    html += "<p class=\"override\">評価者の判断 / the assessor's decision: " + Badge(a.Listing.Category) +
            " がプログラムの " + Badge(a.Listing.ProgramCategory) + " に代わる / stands in place of the program's " +
            a.Listing.ProgramCategory + ". 理由 / reason: " + H(a.Listing.OverrideReason) + "</p>\n";
  const std::string change = CategoryChange(t.PreviousCategory, a.Listing.Category);
  if (!change.empty()) {
    const std::string year(t.Field("previous_year"));
    const char* changeJa = change == "up"     ? "上がった"
                           : change == "down" ? "下がった"
                           : change == "same" ? "変わらない"
                                              : "変わった";
    html += "<p class=\"change\">前回" + (year.empty() ? "" : "（" + H(year) + "年）") + " " +
            Badge(t.PreviousCategory) + " → 今回 " + Badge(a.Listing.Category) + ": " + changeJa + " / previous" +
            (year.empty() ? "" : " (" + H(year) + ")") + " " + t.PreviousCategory + ", now " + a.Listing.Category +
            ": <span data-csv=\"change\">" + change + "</span>";
    if (change != "same")
      html += t.Field("change_reason").empty()
                  ? std::string(
                        "。変化の理由（真の変化か、知見や基準の変化によるものか：ガイドライン §2.2.1）を "
                        "change_reason 列に記入してください / give the reason for the change (genuine, or "
                        "from new knowledge or a change of criteria: Guidelines §2.2.1) in the change_reason "
                        "column")
                  : "。理由 / reason: " + H(t.Field("change_reason"));
    html += "</p>\n";
  }
  std::string items;
  for (const TAssessorField& field : t.AssessorFields) {
    const std::string key = ColumnKey(field.Name);
    if (field.Value.empty() || key == "scientific_name" || key == "authority" || key == "family" ||
        key == "previous_category" || key == "previous_year" || key == "change_reason" || key == "override_category" ||
        key == "override_reason")
      continue;
    const std::string ja = AssessorColumnJa(key);
    const std::string term = ja.empty() ? H(field.Name) : ja + " / " + AssessorColumnEn(key);
    items += "<dt>" + term + "</dt><dd>" + H(field.Value) + "</dd>\n";
  }
  if (!items.empty()) html += "<dl class=\"assessor\">\n" + items + "</dl>\n";
  return html;
}

// What the filed assessment holds of the supporting information, and what is
// missing, item by item (SupportingInformation).
std::string Checklist(const TTaxon& t, const TAssessment& a) {
  std::string html =
      "<section class=\"checklist\"><h2>提出に必要な情報 / Supporting information</h2>\n<table class=\"wide\">\n" +
      Head({"項目 / item", "状態 / state"});
  std::vector<std::string> missing;
  for (const TSupportingItem& item : SupportingInformation(t, a)) {
    std::string state = "あり / held";
    if (!item.Missing.empty()) {
      state = "<strong>なし / missing</strong>:";
      for (const std::string& column : item.Missing) {
        state += " " + column;
        missing.push_back(column);
      }
    }
    html += Row({item.Ja + " / " + item.En, state});
  }
  std::string summary;
  for (const std::string& column : missing) summary += (summary.empty() ? "" : ", ") + column;
  return html + "</table>\n<p>" +
         (missing.empty() ? std::string("不足なし / nothing missing") : "不足 / missing: " + H(summary)) +
         " (IUCN Documentation Standards, Table 1)</p>\n</section>\n";
}

std::string Survey(const TTaxon& t, const TTableCells& c, const TReportContext& context) {
  std::string html =
      "<section><h2>調査データ / The survey as read</h2>\n<p>" +
      (context.Source.empty() ? std::string("入力欄 / the window's fields")
                              : H(context.Source) + "、" + Csv(c, "line") + " 行目 / line " + H(c["line"])) +
      "</p>\n<table class=\"wide\">\n<thead><tr><th colspan=\"5\">現存株数のメッシュ数 / meshes holding</th>"
      "<th colspan=\"6\">最近の変化のメッシュ数 / meshes that recently</th><th rowspan=\"2\">試行 / "
      "runs</th><th rowspan=\"2\">世代 / generation</th></tr>\n<tr>";
  const char* const heads[] = {"～10株 / ≤ 10",
                               "～100株 / ≤ 100",
                               "～1000株 / ≤ 1000",
                               "1000株～ / more",
                               "不明 / unknown",
                               "絶滅 / died out",
                               "～1/100",
                               "～1/10",
                               "～1/2",
                               "～1",
                               "維持 / kept"};
  for (const char* head : heads) html += std::string("<th>") + head + "</th>";
  html += "</tr></thead>\n<tr>";
  for (const char* column : {"a1", "a2", "a3", "a4", "unknown", "c1", "c2", "c3", "c4", "c5", "c6", "runs"})
    html += "<td class=\"n\">" + Csv(c, column) + "</td>";
  html += "<td class=\"n\">" + (t.GenerationYears ? Csv(c, "generation_years") + " y" : std::string("—")) +
          "</td></tr>\n</table>\n";
  return html + "<p>成熟個体数 / mature individuals N0 = " + Csv(c, "population") + " (" + Csv(c, "population_low") +
         "–" + (c["population_high"].empty() ? std::string("∞") : Csv(c, "population_high")) +
         ")、シミュレーションの初期株数 / plants simulated " + Csv(c, "initial_plants") + "</p>\n</section>\n";
}

std::string Model(const TTaxon& t) {
  std::string html = "<section class=\"model\"><h2>モデルと仮定 / The model and its assumptions</h2>\n<p lang=\"ja\">" +
                     H(ModelJa(t)) + "</p>\n<p lang=\"en\">" + H(ModelEn(t)) + "</p>\n</section>\n";
  return html;
}

std::string Curve(const TTaxon& t, const TAssessment& a, const TTableCells& c, const TReportContext& context) {
  TSvgCanvas canvas(CurveChartWidth, CurveChartHeight);
  DrawCurveChart(
      canvas, CurveChartData(t, a, PictureTitle(t, a, context.Program + " " + context.Version + " · " + context.Date)));
  // The curve across the sheet, where its texts print no smaller than
  // LeastPicturePoints allows, and its figures below it.
  std::string html = "<section><h2>絶滅確率 / Probability of extinction</h2>\n<figure class=\"curve\">" +
                     canvas.Svg("絶滅確率の曲線 / the extinction curve") +
                     "</figure>\n<table>\n<thead><tr><th>年<br>year</th><th>厳密解<br>exact %</th><th>下限<br>low "
                     "%</th><th>上限<br>high %</th><th>MC %</th></tr></thead>\n";
  for (int s = 0; s <= Periods; ++s) {
    html += "<tr><td class=\"n\">" + std::to_string(YearsPerPeriod * s) + "</td>";
    for (const char* prefix : {"exact", "exact_lo", "exact_hi", "mc"}) {
      char column[32];
      std::snprintf(column, sizeof column, "%s_%03d", prefix, YearsPerPeriod * s);
      html += "<td class=\"n\">" + Csv(c, column) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</table>\n<p>モンテカルロ / Monte Carlo P(100 y) = " + Csv(c, "mc_100") + " %, 95 % Wilson " +
         Csv(c, "mc_100_wilson_low") + "–" + Csv(c, "mc_100_wilson_high") + " %; 絶滅までの時間の中央値 / median " +
         "time to extinction " + Csv(c, "median_extinction_years") + " y</p>\n</section>\n";
}

std::string ExpectedPlants(const TAssessment& a, const TTableCells& c) {
  std::string html =
      "<section><h2>予測個体数 / Expected plants</h2>\n<table class=\"wide\">\n<thead><tr><th>年 / year</th>";
  for (int s = 0; s <= Periods; ++s) html += "<th>" + std::to_string(YearsPerPeriod * s) + "</th>";
  html += "</tr></thead>\n<tr><td>E[N]</td>";
  for (int s = 0; s <= Periods; ++s) html += "<td class=\"n\">" + Fixed(a.Figures.ExpectedPlants[s], "%.1f") + "</td>";
  html += "</tr>\n<tr><td>R %</td>";
  for (int s = 0; s <= Periods; ++s)
    html += "<td class=\"n\">" + Fixed(100 * ProjectedReduction(a.Figures.ExpectedPlants, YearsPerPeriod * s), "%.1f") +
            "</td>";
  html += "</tr>\n</table>\n<p>A3: R(" + Csv(c, "a3_years") + " y) = " + Csv(c, "a3_reduction") + " % (" +
          Csv(c, "a3_lo") + "–" + Csv(c, "a3_hi") + " %)";
  for (std::size_t i = 0; i < a.AtBest.C1.Readings.size(); ++i) {
    const TReading& r = a.AtBest.C1.Readings[i];
    const TReductionBounds& range = a.Bounds.ReductionAt(*r.Years);
    html += std::string("; C1 ") + CriterionC1.Thresholds[i].Category + ": " + H(a.AtBest.C1.ReadingText(i)) + " (" +
            Fixed(100 * range.Low, "%.3g") + "–" + Fixed(100 * range.High, "%.3g") + " %)";
  }
  return html + "</p>\n</section>\n";
}

// A criterion's row: its thresholds' readings and the category it meets; a
// subcriterion that does not apply is said so in place of its readings.
// What a criterion's readings compare, as its row says it: the symbol its
// cells write in place of the quantity's English name, and what the symbol
// stands for in both languages.
struct TQuantityShown {
  const TCriterionTable* Table;
  const char* Symbol;
  const char* Ja;
  const char* En;
};
constexpr std::array<TQuantityShown, 7> QuantitiesShown{{
    {&CriterionA3, "R", "予測減少率", "projected reduction"},
    {&CriterionCSize, "N0", "成熟個体数", "mature individuals"},
    {&CriterionC1, "R", "予測減少率", "projected reduction"},
    {&CriterionC2ai, "S", "最大の下位個体群の成熟個体数", "the largest subpopulation's mature individuals"},
    {&CriterionC2aii, "S/N0", "最大の下位個体群の割合", "the largest subpopulation's share"},
    {&CriterionD, "N0", "成熟個体数", "mature individuals"},
    {&CriterionE, "P", "絶滅確率", "probability of extinction"},
}};

std::string CriterionRow(const TCriterionDecision& d, const std::string& category, const std::string& range,
                         bool applies = true) {
  const TQuantityShown* shown = &QuantitiesShown[0];
  for (const TQuantityShown& q : QuantitiesShown)
    if (q.Table == d.Table) shown = &q;
  std::string row =
      std::string("<tr><td>") + d.Table->Code + "<br>" + shown->Symbol + ": " + shown->Ja + " / " + shown->En + "</td>";
  if (!applies) {
    row += "<td colspan=\"3\">該当しない：継続的減少なし / not applicable: no continuing decline</td>";
  } else {
    // Each reading starts with the quantity's name, which the symbol stands for.
    const std::size_t named = std::string_view(d.Table->Quantity).size();
    for (std::size_t i = 0; i < d.Readings.size(); ++i)
      row += std::string("<td") + (d.Readings[i].Met ? " class=\"met\"" : "") + ">" +
             H(shown->Symbol + d.ReadingText(i).substr(named)) + (d.Readings[i].Met ? " ✓" : "") + "</td>";
  }
  return row + "<td>" + Badge(category) + "</td><td>" + H(range) + "</td></tr>\n";
}

std::string Criteria(const TAssessment& a, const TTableCells& c) {
  const auto range = [&](std::size_t k) {
    const TCriterionRange& r = a.Listing.Criteria[k];
    return r.Low == r.High ? r.Low : r.Low + "–" + r.High;
  };
  const TCriteriaDecisions& b = a.AtBest;
  // Each subcriterion's badge is the category C meets through it, its size included.
  std::string html =
      "<section><h2>基準 / The criteria</h2>\n<table>\n" +
      Head({"基準 / criterion", "CR", "EN", "VU", "区分 / category", "範囲 / range"}) +
      CriterionRow(b.A3, c["category_a3"], range(0)) + CriterionRow(b.CSize, c["category_c"], range(1)) +
      CriterionRow(b.C1, b.CategoryCThrough(b.C1), "") +
      CriterionRow(b.C2ai, b.CategoryCThrough(b.C2ai), "", b.ContinuingDecline()) +
      CriterionRow(b.C2aii, b.CategoryCThrough(b.C2aii), "", b.ContinuingDecline()) +
      CriterionRow(b.D, c["category_d"], range(2)) + CriterionRow(b.E, b.E.Category, range(3)) +
      "</table>\n<p>C: " + H(b.TextC()) + ". B: 評価しない / not assessed." +
      (a.Listing.DeclineObserved ? "" : " A3, C, E: 減少の観察なし / no decline observed, not listed on.") +
      "</p>\n</section>\n";
  return html;
}

std::string Listing(const TAssessment& a, const TTableCells& c) {
  const std::string nearlyMet = c["nearly_met"].empty() ? "" : " · ほぼ該当 / nearly met " + Csv(c, "nearly_met");
  return "<section><h2>評価 / The listing</h2>\n<table class=\"wide\">\n" +
         Row({"評価区分 / listed category", Badge(c["red_list_category"], Csv(c, "red_list_category")) +
                                                " · 最良推定 / best estimate " +
                                                Badge(c["red_list_best"], Csv(c, "red_list_best")) +
                                                " · 妥当な範囲 / plausible range " + Csv(c, "red_list_range")}) +
         Row({"決めたのは / listed by",
              a.Listing.ByAssessor()
                  ? "評価者 / the assessor (" + Csv(c, "listed_by") + "): " + H(a.Listing.OverrideReason)
                  : "プログラム / the program (" + Csv(c, "listed_by") + ")"}) +
         Row({"プログラムの区分 / the program's category", Badge(c["program_category"], Csv(c, "program_category"))}) +
         Row({"基準 / criteria",
              Csv(c, "criteria") + nearlyMet + " · 減少の観察 / decline observed " + Csv(c, "decline_observed")}) +
         Row({"立場 / attitude", H(AttitudeJa(a.Listing.Attitude)) + " / " + Csv(c, "attitude") +
                                     " · 使用指針3.2.3節：証拠重視の立場はとらない / " +
                                     H(std::string(EvidentiaryCaution))}) +
         Row({"決め手 / decided by", H(a.Listing.DecidedBy)}) +
         Row({"基準E / criterion E",
              Csv(c, "category") + " (" + Csv(c, "category_range") + "; " + Csv(c, "decided_by") + ")"}) +
         "</table>\n</section>\n";
}

// The survey as assessed beside it under its protected meshes, the fewest
// meshes more to protect, and the path through them to every known mesh.
std::string Protection(const TTaxon& t, const TAssessment& a, const TTableCells& c, const TReportContext& context) {
  const TProtectedAssessment& p = a.Protection;
  const auto listing = [](const std::string& category, const std::string& shown) { return Badge(category, shown); };
  std::string html =
      "<section><h2>保護による変化 / What protection would change</h2>\n<p>保護区内のメッシュ / meshes protected: a1 " +
      Csv(c, "protected_a1") + ", a2 " + Csv(c, "protected_a2") + ", a3 " + Csv(c, "protected_a3") + ", a4 " +
      Csv(c, "protected_a4") + "; 保護の成功率 / protection succeeds with P = " + Csv(c, "protection_success") +
      " (各期間、保護メッシュは確率 P で株数を保ち、それ以外は他のメッシュと同じく変化する / in each period a "
      "protected "
      "mesh keeps its plants with probability P, else changes as every other mesh does)</p>\n<table>\n" +
      Head({"", "評価 / as assessed", "保護下 / under protection"}) +
      Row({"評価区分 / listed category", listing(a.Listing.Category, Csv(c, "red_list_category")),
           listing(p.Listing.Category, Csv(c, "protected_red_list_category"))}) +
      Row({"範囲 / range", Csv(c, "red_list_range"), Csv(c, "protected_red_list_range")}) +
      Row({"基準 / criteria", Csv(c, "criteria"), Csv(c, "protected_criteria")}) +
      Row({"P(100 y) %", Csv(c, "exact_100") + " (" + Csv(c, "exact_lo_100") + "–" + Csv(c, "exact_hi_100") + ")",
           Csv(c, "protected_exact_100") + " (" + Csv(c, "protected_exact_lo_100") + "–" +
               Csv(c, "protected_exact_hi_100") + ")"}) +
      Row({"E[N(100 y)]", Fixed(a.Figures.ExpectedPlants[Periods], "%.1f"), Csv(c, "protected_expected_plants")}) +
      Row({"A3 R %", Csv(c, "a3_reduction"), Csv(c, "protected_a3_reduction")}) + "</table>\n<p>";
  const TFewestMeshes& f = p.Fewest;
  if (f.Added)
    html += "一段階下げる最少の追加保護 / the fewest meshes more to protect to lower the category a step: a1 " +
            Csv(c, "protect_a1") + ", a2 " + Csv(c, "protect_a2") + ", a3 " + Csv(c, "protect_a3") + ", a4 " +
            Csv(c, "protect_a4") + " (計 / in all " + Csv(c, "protect_total") + ") → " +
            Badge(f.Category, Csv(c, "protect_category")) + ", P(100 y) = " + Csv(c, "protect_exact_100") + " %";
  else
    html += "一段階下げる保護はない / no protection lowers the category a step: " + Csv(c, "protect_note");
  html += "</p>\n";
  TClassMeshes room{};
  for (std::size_t k = 0; k < room.size(); ++k) room[k] = t.Abundance[k] - p.Meshes[k];
  TProtectionChartData chart;
  chart.Title = PictureTitle(t, a, context.Program + " " + context.Version + " · " + context.Date);
  chart.Path = ProtectionPath(p.Effect, a.Figures, t.GenerationYears, p.Meshes, room, f.Added);
  if (f.Added) chart.Fewest = f.Total;
  TSvgCanvas canvas(ProtectionChartWidth, ProtectionChartHeight);
  DrawProtectionChart(canvas, chart);
  return html + "<figure class=\"protection\">" +
         canvas.Svg("保護メッシュ数に対する P(100 y) と区分 / P(100 y) and the category against meshes protected") +
         "</figure>\n</section>\n";
}

std::string Justification(const TTaxon& t, const TAssessment& a) {
  return "<section class=\"justification\"><h2>評価の根拠 / Justification</h2>\n<p lang=\"ja\">" +
         H(JustificationJa(t, a)) + "</p>\n<p lang=\"en\">" + H(JustificationEn(t, a)) + "</p>\n</section>\n";
}

std::string Sensitivity(const TSensitivity* s) {
  if (s == nullptr) return "";
  TSvgCanvas canvas(TornadoChartWidth, TornadoChartHeight(*s));
  DrawTornadoChart(canvas, *s);
  return "<section><h2>感度 / Sensitivity</h2>\n<figure class=\"tornado\">" +
         canvas.Svg("感度のトルネード図 / the tornado chart") + "</figure>\n<p>" +
         (s->ChangesWithOneMesh ? "1メッシュの増減で評価区分が変わる / one mesh more or fewer changes the category"
                                : "1メッシュの増減では評価区分は変わらない / no single mesh changes the category") +
         "</p>\n</section>\n";
}

std::string Warnings(const TAssessment& a) {
  std::string html = "<section><h2>警告 / Warnings</h2>\n";
  if (a.Warnings.empty()) return html + "<p>なし / none</p>\n</section>\n";
  html += "<ul>\n";
  for (const TWarning& w : a.Warnings)
    html += "<li><span lang=\"ja\">" + H(w.Ja) + "</span> / <span lang=\"en\" data-csv-part=\"warnings\">" + H(w.En) +
            "</span></li>\n";
  return html + "</ul>\n</section>\n";
}

std::string SeedText() {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(DrawSeed));
  return text;
}

// The file by the name it was given, without the folders before it: the
// digest says which bytes it was, the command line where it was read from.
std::string FileName(const std::string& source) {
  const std::size_t slash = source.find_last_of('/');
  return slash == std::string::npos ? source : source.substr(slash + 1);
}

std::string Reproduce(const TTableCells& c, const TReportContext& context) {
  const auto item = [](const std::string& term, const std::string& value) {
    return "<dt>" + term + "</dt><dd>" + value + "</dd>\n";
  };
  const std::string commit = VANTERRA_COMMIT;
  return "<section><h2>再現のために / To reproduce</h2>\n<dl>\n" +
         item("プログラム / program",
              H(context.Program + " " + context.Version) + (commit.empty() ? "" : " (commit " + H(commit) + ")")) +
         (context.CommandLine.empty()
              ? ""
              : item("コマンドと設定 / command and options", "<code>" + H(context.CommandLine) + "</code>")) +
         (context.Source.empty() ? "" : item("入力 / input file", H(FileName(context.Source)))) +
         (context.SourceSha256.empty() ? "" : item("SHA-256", "<code>" + H(context.SourceSha256) + "</code>")) +
         item("試行 / runs", Csv(c, "runs")) + item("抽出 / draws", Csv(c, "draws")) +
         item("乱数 / random streams",
              "モンテカルロ: モデルの乱数を初期状態（乱数の種（シード）0）から、この分類群だけのために / Monte "
              "Carlo: the model's random source from its start state (seed 0), for this taxon alone; ディリクレ / "
              "Dirichlet: SplitMix64, " +
                  SeedText() + " から、この分類群だけのために / from " + SeedText() + ", for this taxon alone") +
         item("区分の元 / category from",
              context.CategoryFromMonteCarlo ? "モンテカルロ / Monte Carlo" : "厳密解 / exact") +
         item("日時 / date", H(context.Date)) +
         item("書体 / fonts",
              "ＭＳ Ｐゴシック、なければ IPA Pゴシック、それもなければ標準のゴシック体 / MS P Gothic, IPA P Gothic "
              "where it is missing, then sans-serif") +
         "</dl>\n</section>\n";
}

}  // namespace

std::string TaxonSheet(const TTaxon& taxon, const TAssessment& a, const TSensitivity* s, const TReportContext& context,
                       const std::string& id) {
  // Its name as shown everywhere on the sheet, its cell among them.
  TTaxon t = taxon;
  t.Name = ShownName(taxon.Name);
  const TTableCells c(t, a);
  return "<article class=\"sheet\" id=\"" + H(id) + "\">\n<h1>" + Csv(c, "taxon") + "</h1>\n" + AssessorHead(t, a) +
         "<p class=\"listing\">評価区分 / listed " + Badge(a.Listing.Category) +
         (a.Listing.ByAssessor()
              ? " 評価者 / the assessor's · プログラム / the program's: " + Badge(a.Listing.ProgramCategory)
              : std::string()) +
         " <strong>" + H(a.Listing.CriteriaText) + "</strong> · 最良推定 / best " + H(a.Listing.Range.Best) +
         " · 範囲 / range " + H(a.Listing.RangeText()) + " · 立場 / attitude " + H(AttitudeName(a.Listing.Attitude)) +
         " · P(100 y) = " + Csv(c, "exact_100") + " % (" + Csv(c, "exact_lo_100") + "–" + Csv(c, "exact_hi_100") +
         " %)</p>\n" + Survey(t, c, context) + Model(t) + Curve(t, a, c, context) + ExpectedPlants(a, c) +
         Criteria(a, c) + Listing(a, c) + Protection(t, a, c, context) + Justification(t, a) + Sensitivity(s) +
         Warnings(a) + Reproduce(c, context) + Checklist(t, a) + "</article>\n";
}

std::string PageId(int line) { return "taxon-" + std::to_string(line); }

std::string ReportDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %z", &local);
  // "+0900" as "+09:00", as ISO 8601 writes an offset.
  std::string date = text;
  if (date.size() >= 5) date.insert(date.size() - 2, ":");
  return date;
}

TReportedTaxon AssessForReport(const TTaxon& taxon, std::int32_t draws, TAttitude attitude, double protectionSuccess) {
  return {AssessTaxon(taxon, false, nullptr, draws, {}, attitude, protectionSuccess),
          AssessSensitivity(taxon, draws, attitude)};
}

TReportedTaxon AssessForReport(const TTaxon& survey, const TRunTally& tally, std::int32_t draws, TAttitude attitude,
                               double protectionSuccess) {
  // One run stands in for the runs made elsewhere: nothing exact depends on them.
  TTaxon once = survey;
  once.Runs = 1;
  TReportedTaxon reported = AssessForReport(once, draws, attitude, protectionSuccess);
  reported.Assessment.Tally = tally;
  reported.Assessment.Warnings =
      AssessmentWarnings(survey, tally, reported.Assessment.Exact[Periods], reported.Assessment.Listing);
  return reported;
}

std::string TaxonReportPage(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity,
                            const TReportContext& context) {
  return HtmlDocument(ShownName(taxon.Name) + " — " + assessment.Listing.Category,
                      TaxonSheet(taxon, assessment, sensitivity, context, PageId(taxon.Line)));
}
