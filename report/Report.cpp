// The report's pages (see Report.h): its style sheet, then each section of a
// taxon's page in the order it prints (survey, model, curve, expected plants,
// criteria, listing, justification, sensitivity, warnings, what reproduces
// it), with the few helpers they share (badges, rows, cells). Needs the
// report's texts and pictures and the uncertainty's results.
#include "report/Report.h"

#include <cstdio>
#include <ctime>

#include "assess/Uncertainty.h"
#include "platform/SvgCanvas.h"
#include "report/CurveChart.h"
#include "report/ReportHtml.h"
#include "report/ReportText.h"
#include "report/TornadoChart.h"

namespace {

std::string H(std::string_view text) { return XmlEscaped(text); }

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
figure, .beside, tr, p, dl { break-inside: avoid; }
figure { margin: 0.5mm 0; }
table { border-collapse: collapse; margin: 0.4mm 0; font-size: 7.5pt; line-height: 1.25; }
th, td { border: 0.2mm solid #999; padding: 0.2mm 1mm; text-align: left; vertical-align: top; }
th { background: #eef; font-weight: normal; }
td.n { text-align: right; white-space: nowrap; }
td.met { background: #fde2dc; font-weight: bold; }
table.wide { width: 100%; }
svg { width: 100%; height: auto; display: block; }
.beside { display: flex; gap: 2mm; align-items: flex-start; }
.curve { flex: 1 1 auto; }
.tornado svg { width: 118mm; margin: 0 auto; }
.model { font-size: 7.5pt; }
.listing { font-size: 10pt; margin: 0.5mm 0 1mm; }
.badge { display: inline-block; min-width: 7mm; text-align: center; padding: 0 1.2mm; border-radius: 1mm;
         font-weight: bold; border: 0.2mm solid #555; }
.CR { background: #d81e05; color: #fff; } .EN { background: #fc7f3f; } .VU { background: #f9e814; }
.NT { background: #cce226; } .DD { background: #d1d1c6; } .none { background: #fff; }
.justification p { border-left: 0.8mm solid #99b; padding-left: 2mm; margin: 0.8mm 0; }
dl { display: grid; grid-template-columns: 34mm auto; margin: 0; font-size: 7.5pt; }
dt { color: #444; } dd { margin: 0; overflow-wrap: anywhere; }
td { overflow-wrap: anywhere; }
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

namespace {

std::string BadgeClass(const std::string& category) {
  for (const char* known : {"CR", "EN", "VU", "NT", "DD"})
    if (category == known) return known;
  return "none";
}

}  // namespace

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

std::string Fixed(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Survey(const TTaxon& t, const TTableCells& c, const TReportContext& context) {
  std::string html =
      "<section><h2>調査データ / The survey as read</h2>\n<p>" +
      (context.Source.empty() ? std::string("入力欄 / the window's fields")
                              : H(context.Source) + "、" + Csv(c, "line") + " 行目 / line " + H(c["line"])) +
      "</p>\n<table class=\"wide\">\n<tr><th colspan=\"5\">現存株数のメッシュ数 / meshes holding</th>"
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
  html += "</tr>\n<tr>";
  for (const char* column : {"a1", "a2", "a3", "a4", "unknown", "c1", "c2", "c3", "c4", "c5", "c6", "runs"})
    html += "<td class=\"n\">" + Csv(c, column) + "</td>";
  html += "<td class=\"n\">" + (t.GenerationYears ? Csv(c, "generation_years") + " y" : std::string("—")) +
          "</td></tr>\n</table>\n";
  return html + "<p>成熟個体数 / mature individuals N0 = " + Csv(c, "population") + " (" + Csv(c, "population_low") +
         "–" + (c["population_high"].empty() ? std::string("∞") : Csv(c, "population_high")) +
         ")、シミュレーションの初期株数 / plants simulated " + Csv(c, "initial_plants") + "</p>\n</section>\n";
}

std::string Model() {
  std::string html = "<section class=\"model\"><h2>モデルと仮定 / The model and its assumptions</h2>\n<p lang=\"ja\">" +
                     H(ModelJa()) + "</p>\n<p lang=\"en\">" + H(ModelEn()) + "</p>\n</section>\n";
  return html;
}

std::string Curve(const TTaxon& t, const TAssessment& a, const TTableCells& c, const TReportContext& context) {
  TSvgCanvas canvas(CurveChartWidth, CurveChartHeight);
  DrawCurveChart(
      canvas, CurveChartData(t, a, PictureTitle(t, a, context.Program + " " + context.Version + " · " + context.Date)));
  std::string html =
      "<section><h2>絶滅確率 / Probability of extinction</h2>\n<div class=\"beside\"><figure class=\"curve\">" +
      canvas.Svg("絶滅確率の曲線 / the extinction curve") +
      "</figure>\n<table>\n<tr><th>年<br>year</th><th>厳密解<br>exact %</th><th>下限<br>low %</th>"
      "<th>上限<br>high %</th><th>MC %</th></tr>\n";
  for (int s = 0; s <= Periods; ++s) {
    html += "<tr><td class=\"n\">" + std::to_string(YearsPerPeriod * s) + "</td>";
    for (const char* prefix : {"exact", "exact_lo", "exact_hi", "mc"}) {
      char column[32];
      std::snprintf(column, sizeof column, "%s_%03d", prefix, YearsPerPeriod * s);
      html += "<td class=\"n\">" + Csv(c, column) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</table></div>\n<p>モンテカルロ / Monte Carlo P(100 y) = " + Csv(c, "mc_100") + " %, 95 % Wilson " +
         Csv(c, "mc_100_wilson_low") + "–" + Csv(c, "mc_100_wilson_high") + " %; 絶滅までの時間の中央値 / median " +
         "time to extinction " + Csv(c, "median_extinction_years") + " y</p>\n</section>\n";
}

std::string ExpectedPlants(const TAssessment& a, const TTableCells& c) {
  std::string html = "<section><h2>予測個体数 / Expected plants</h2>\n<table class=\"wide\">\n<tr><th>年 / year</th>";
  for (int s = 0; s <= Periods; ++s) html += "<th>" + std::to_string(YearsPerPeriod * s) + "</th>";
  html += "</tr>\n<tr><td>E[N]</td>";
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

std::string CriterionRow(const TCriterionDecision& d, const std::string& category, const std::string& range) {
  std::string row = std::string("<tr><td>") + d.Table->Code + "</td>";
  for (std::size_t i = 0; i < d.Readings.size(); ++i)
    row += std::string("<td") + (d.Readings[i].Met ? " class=\"met\"" : "") + ">" + H(d.ReadingText(i)) +
           (d.Readings[i].Met ? " ✓" : "") + "</td>";
  return row + "<td>" + Badge(category) + "</td><td>" + H(range) + "</td></tr>\n";
}

std::string Criteria(const TAssessment& a, const TTableCells& c) {
  const auto range = [&](std::size_t k) {
    const TCriterionRange& r = a.Listing.Criteria[k];
    return r.Low == r.High ? r.Low : r.Low + "–" + r.High;
  };
  const TCriteriaDecisions& b = a.AtBest;
  std::string html = "<section><h2>基準 / The criteria</h2>\n<table>\n" +
                     Row({"基準 / criterion", "CR", "EN", "VU", "区分 / category", "範囲 / range"}, "th") +
                     CriterionRow(b.A3, c["category_a3"], range(0)) + CriterionRow(b.CSize, c["category_c"], range(1)) +
                     CriterionRow(b.C1, b.C1.Category, "") + CriterionRow(b.C2ai, b.C2ai.Category, "") +
                     CriterionRow(b.C2aii, b.C2aii.Category, "") + CriterionRow(b.D, c["category_d"], range(2)) +
                     CriterionRow(b.E, b.E.Category, range(3)) + "</table>\n<p>C: " + H(b.TextC()) +
                     (b.ContinuingDecline ? "" : " (継続的減少なし / no continuing decline: C2a not read)") +
                     ". B: 評価しない / not assessed.</p>\n</section>\n";
  return html;
}

std::string Listing(const TAssessment& a, const TTableCells& c) {
  return "<section><h2>評価 / The listing</h2>\n<table>\n" +
         Row({"評価区分 / listed category", Badge(c["red_list_category"], Csv(c, "red_list_category"))}) +
         Row({"範囲 / range", Csv(c, "red_list_range")}) + Row({"基準 / criteria", Csv(c, "criteria")}) +
         Row({"立場 / attitude", H(AttitudeJa(a.Listing.Attitude)) + " / " + Csv(c, "attitude")}) +
         Row({"決め手 / decided by", H(a.Listing.DecidedBy)}) +
         Row({"基準E / criterion E",
              Csv(c, "category") + " (" + Csv(c, "category_range") + "; " + Csv(c, "decided_by") + ")"}) +
         "</table>\n</section>\n";
}

std::string Justification(const TTaxon& t, const TAssessment& a, const TTableCells& c) {
  return "<section class=\"justification\"><h2>評価の根拠 / Justification</h2>\n<p lang=\"ja\">" +
         H(JustificationJa(t, a, c)) + "</p>\n<p lang=\"en\">" + H(JustificationEn(t, a, c)) + "</p>\n</section>\n";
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
  for (const std::string& w : a.Warnings) html += "<li data-csv-part=\"warnings\">" + H(w) + "</li>\n";
  return html + "</ul>\n</section>\n";
}

std::string SeedText() {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(DrawSeed));
  return text;
}

std::string Reproduce(const TTableCells& c, const TReportContext& context) {
  const auto item = [](const std::string& term, const std::string& value) {
    return "<dt>" + term + "</dt><dd>" + value + "</dd>\n";
  };
  return "<section><h2>再現のために / To reproduce</h2>\n<dl>\n" +
         item("プログラム / program", H(context.Program + " " + context.Version)) +
         (context.CommandLine.empty()
              ? ""
              : item("コマンド / command line", "<code>" + H(context.CommandLine) + "</code>")) +
         (context.Source.empty() ? "" : item("入力 / input file", H(context.Source))) +
         (context.SourceSha256.empty() ? "" : item("SHA-256", "<code>" + H(context.SourceSha256) + "</code>")) +
         item("試行 / runs", Csv(c, "runs")) + item("抽出 / draws", Csv(c, "draws")) +
         item("乱数 / random streams",
              "モンテカルロ: モデルの乱数を初期状態（種 0）から / Monte Carlo: the model's random source from its "
              "start state (seed 0), for this taxon alone; Dirichlet: SplitMix64 from " +
                  SeedText() + ", for this taxon alone") +
         item("区分の元 / category from", context.CategoryFromMonteCarlo ? "Monte Carlo" : "exact") +
         item("日時 / date", H(context.Date)) +
         item("書体 / fonts", "ＭＳ Ｐゴシック, IPA Pゴシック where it is missing, then sans-serif") +
         "</dl>\n</section>\n";
}

}  // namespace

std::string TaxonSheet(const TTaxon& t, const TAssessment& a, const TSensitivity* s, const TReportContext& context,
                       const std::string& id) {
  const TTableCells c(t, a);
  return "<article class=\"sheet\" id=\"" + H(id) + "\">\n<h1>" + Csv(c, "taxon") + "</h1>\n<p class=\"listing\">" +
         Badge(a.Listing.Category) + " <strong>" + H(a.Listing.CriteriaText) + "</strong> · 範囲 / range " +
         H(a.Listing.RangeText()) + " · " + H(AttitudeJa(a.Listing.Attitude)) + " / " +
         H(AttitudeEn(a.Listing.Attitude)) + " · P(100 y) = " + Csv(c, "exact_100") + " % (" + Csv(c, "exact_lo_100") +
         "–" + Csv(c, "exact_hi_100") + " %)</p>\n" + Survey(t, c, context) + Model() + Curve(t, a, c, context) +
         ExpectedPlants(a, c) + Criteria(a, c) + Listing(a, c) + Justification(t, a, c) + Sensitivity(s) + Warnings(a) +
         Reproduce(c, context) + "</article>\n";
}

std::string PageId(int line) { return "taxon-" + std::to_string(line); }

std::string ReportDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

TReportedTaxon AssessForReport(const TTaxon& taxon, std::int32_t draws, TAttitude attitude) {
  return {AssessTaxon(taxon, false, nullptr, draws, {}, attitude), AssessSensitivity(taxon)};
}

TReportedTaxon AssessForReport(const TTaxon& survey, const TRunTally& tally, std::int32_t draws, TAttitude attitude) {
  // One run stands in for the runs made elsewhere: nothing exact depends on them.
  TTaxon once = survey;
  once.Runs = 1;
  TReportedTaxon reported = AssessForReport(once, draws, attitude);
  reported.Assessment.Tally = tally;
  reported.Assessment.Warnings = AssessmentWarnings(survey, tally, reported.Assessment.Exact[Periods]);
  return reported;
}

std::string TaxonReportPage(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity,
                            const TReportContext& context) {
  return HtmlDocument(taxon.Name + " — " + assessment.Listing.Category,
                      TaxonSheet(taxon, assessment, sensitivity, context, PageId(taxon.Line)));
}
