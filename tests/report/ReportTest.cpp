// The assessor's report in-process: the SVG canvas against the raster, the
// file's digest, and the report's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/uGraph.h"
#include "platform/Raster.h"
#include "platform/SvgCanvas.h"
#include "report/AssessmentTable.h"
#include "report/CurveChart.h"
#include "report/ListSummary.h"
#include "report/Report.h"
#include "report/Sha256.h"
#include "report/TornadoChart.h"
#include "tests/RecordingCanvas.h"
#include "tests/ReportPages.h"

namespace {

TTaxon Katakuri() {
  TTaxon t;
  t.Name = "カタクリ <&>";
  t.Abundance = {12, 5, 2, 0};
  t.Changes = {3, 1, 2, 4, 6, 9};
  t.Unknown = 2;
  t.Runs = 200;
  t.GenerationYears = 8;
  t.Line = 4;
  return t;
}

int ColorByte(const std::string& hex, std::size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16); }

TColor ColorOf(const std::string& hex) {
  return {static_cast<std::uint8_t>(ColorByte(hex, 1)), static_cast<std::uint8_t>(ColorByte(hex, 3)),
          static_cast<std::uint8_t>(ColorByte(hex, 5))};
}

// The value of attribute `name` in the element that starts at `at`.
std::string Attribute(const std::string& svg, std::size_t at, const std::string& name) {
  const std::size_t close = svg.find('>', at);
  const std::size_t start = svg.find(" " + name + "=\"", at);
  if (start == std::string::npos || start > close) return "";
  const std::size_t value = start + name.size() + 3;
  return svg.substr(value, svg.find('"', value) - value);
}

// Draws the SVG's rectangles and paths back onto a raster, as the canvas
// calls that made them, leaving out the boxes behind texts (the rect just
// before each text), which a raster without fonts does not draw.
void Replay(const std::string& svg, TRaster& raster) {
  TCanvas& canvas = raster.Canvas();
  for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    if (svg.compare(at, 6, "<rect ") == 0) {
      if (svg.compare(svg.find('>', at) + 2, 5, "<text") == 0) continue;
      const int x = std::stoi(Attribute(svg, at, "x")), y = std::stoi(Attribute(svg, at, "y"));
      canvas.SetBrushColor(ColorOf(Attribute(svg, at, "fill")));
      canvas.FillRect(x, y, x + std::stoi(Attribute(svg, at, "width")), y + std::stoi(Attribute(svg, at, "height")));
    } else if (svg.compare(at, 6, "<path ") == 0) {
      canvas.SetPenColor(ColorOf(Attribute(svg, at, "stroke")));
      std::istringstream d(Attribute(svg, at, "d"));
      std::string command;
      double y = 0;
      while (d >> command >> y) {
        // Lines run between pixel centres: x.5 is pixel x.
        const int px = static_cast<int>(std::stod(command.substr(1)) - 0.5), py = static_cast<int>(y - 0.5);
        if (command[0] == 'M') canvas.MoveTo(px, py);
        if (command[0] == 'L') canvas.LineTo(px, py);
      }
    }
  }
}

void ExpectSamePixels(const TRaster& a, const TRaster& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += a.Pixel(x, y) == b.Pixel(x, y) ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

TEST(SvgCanvas, TheCurveChartHasTheRastersGeometryExactly) {
  const TTaxon taxon = Katakuri();
  const TReportedTaxon reported = AssessForReport(taxon, 50, TAttitude::Best);
  const TCurveChartData data = CurveChartData(taxon, reported.Assessment, "カタクリ · VU · vanterra-batch 1");
  TRaster raster;
  raster.SetSize(CurveChartWidth, CurveChartHeight);
  DrawCurveChart(raster.Canvas(), data);
  TSvgCanvas svg(CurveChartWidth, CurveChartHeight);
  DrawCurveChart(svg, data);
  TRaster replayed;
  replayed.SetSize(CurveChartWidth, CurveChartHeight);
  Replay(svg.Svg(), replayed);
  ExpectSamePixels(raster, replayed);

  // Every line, in order, as the chart drew it.
  TRecordingCanvas recording;
  DrawCurveChart(recording, data);
  std::vector<std::string> lines;
  for (const TSvgCanvas::TSegment& s : svg.Segments())
    lines.push_back("LineTo " + std::to_string(s.X1) + " " + std::to_string(s.Y1));
  EXPECT_EQ(lines, recording.Named("LineTo"));
}

TEST(SvgCanvas, TheWindowsChartHasTheRastersGeometryExactly) {
  TGraph graph;
  graph.SetSize(ChartWidth, ChartHeight);
  graph.SetYMax(322);
  const std::vector<std::vector<std::int32_t>> runs{{322, 300, 250, 100, 0, 0, 0, 0, 0, 0, 0},
                                                    {322, 330, 340, 400, 500, 300, 200, 100, 50, 20, 3}};
  TRaster raster;
  raster.SetSize(ChartWidth, ChartHeight);
  TSvgCanvas svg(ChartWidth, ChartHeight);
  for (TCanvas* canvas : {&raster.Canvas(), static_cast<TCanvas*>(&svg)}) {
    graph.DrawAxes(*canvas);
    for (const auto& run : runs) graph.DrawSeries(*canvas, run);
  }
  TRaster replayed;
  replayed.SetSize(ChartWidth, ChartHeight);
  Replay(svg.Svg(), replayed);
  ExpectSamePixels(raster, replayed);
}

TEST(SvgCanvas, TextsAreEscapedOnBoxesOfTheirCharacters) {
  TSvgCanvas svg(100, 50);
  svg.SetBrushColor({1, 2, 3});
  svg.SetFontColor({255, 0, 16});
  svg.SetFontSize(9);  // 12 pixels
  svg.TextOut(5, 6, "a<年>&\"");
  const std::string text = svg.Svg("t & u");
  // Five ASCII characters of 0.6 em and one of 1 em: 48 pixels.
  EXPECT_NE(text.find("<rect x=\"5\" y=\"6\" width=\"48\" height=\"12\" fill=\"#010203\"/>\n<text x=\"5\" y=\"6\" "
                      "font-size=\"12\" fill=\"#ff0010\" dominant-baseline=\"text-before-edge\">a&lt;年&gt;&amp;&quot;"
                      "</text>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<title>t &amp; u</title>"), std::string::npos);
  EXPECT_NE(text.find("font-family=\"'ＭＳ Ｐゴシック'"), std::string::npos);
}

TEST(SvgCanvas, LinesOfOneColourJoinIntoOnePath) {
  TSvgCanvas svg(20, 20);
  svg.SetPenColor({0, 0, 255});
  svg.MoveTo(1, 2);
  svg.LineTo(5, 6);
  svg.LineTo(7, 2);
  svg.MoveTo(0, 0);
  svg.LineTo(3, 0);
  svg.SetPenColor({255, 0, 0});
  svg.LineTo(3, 9);
  const std::string text = svg.Svg();
  EXPECT_NE(text.find("stroke=\"#0000ff\" d=\"M1.5 2.5 L5.5 6.5 L7.5 2.5 M0.5 0.5 L3.5 0.5\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("stroke=\"#ff0000\" d=\"M3.5 0.5 L3.5 9.5\""), std::string::npos) << text;
}

TEST(PictureTitle, NamesTheTaxonItsListingAndWhatMadeIt) {
  const TTaxon taxon = Katakuri();
  const TReportedTaxon reported = AssessForReport(taxon, 0, TAttitude::Best);
  const std::string title = PictureTitle(taxon, reported.Assessment, "vanterra-batch 1.2 · 2026-12-17 15:30 UTC");
  ASSERT_EQ(reported.Assessment.Listing.CriteriaText, "EN A3b; C1");
  EXPECT_EQ(title, "カタクリ <&> · EN A3b; C1 · vanterra-batch 1.2 · 2026-12-17 15:30 UTC");
  TAssessment unlisted = reported.Assessment;
  unlisted.Listing.Category = "-";
  unlisted.Listing.CriteriaText.clear();
  EXPECT_EQ(PictureTitle(taxon, unlisted, "v"), "カタクリ <&> · - · v");
  // On the window's chart it sits in the top margin, clear of the plot.
  TRecordingCanvas canvas;
  DrawChartTitle(canvas, title);
  EXPECT_EQ(canvas.Named("TextOut"), std::vector<std::string>{"TextOut 200 14 " + title});
  TGraph graph;
  graph.SetSize(ChartWidth, ChartHeight);
  EXPECT_LT(14 + PointsToPixels(10), graph.YPos(100));
}

TEST(Sha256, KnownDigests) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits in the last block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"}};
  for (const auto& [bytes, digest] : cases) EXPECT_EQ(Sha256Hex(bytes), digest) << bytes.size();
}

TEST(Report, APageShowsTheTablesCellsAndNeedsNothingElse) {
  const TTaxon taxon = Katakuri();
  const TReportedTaxon reported = AssessForReport(taxon, 50, TAttitude::Precautionary);
  const TReportContext context{"vanterra-batch", "1.2",          "vanterra-batch --report r x.csv",
                               "x.csv",          Sha256Hex("x"), "2026-12-17 15:30 UTC"};
  const std::string page = TaxonReportPage(taxon, reported.Assessment, &reported.Sensitivity, context);
  const std::vector<std::string> names = AssessmentHeaderCells();
  const std::vector<std::string> row = AssessmentCells(taxon, reported.Assessment);
  const auto marked = MarkedCells(page);
  std::set<std::string> shown;
  for (const auto& [column, value] : marked) {
    const auto at = std::find(names.begin(), names.end(), column);
    ASSERT_NE(at, names.end()) << column;
    EXPECT_EQ(value, row[static_cast<std::size_t>(at - names.begin())]) << column;
    shown.insert(column);
  }
  for (const char* column : {"taxon", "exact_100", "exact_lo_100", "exact_hi_100", "red_list_category",
                             "red_list_range", "criteria", "attitude", "a1", "c6", "population", "a3_reduction"})
    EXPECT_EQ(shown.count(column), 1u) << column;
  EXPECT_NE(page.find("<h1><span data-csv=\"taxon\">カタクリ &lt;&amp;&gt;</span></h1>"), std::string::npos);
  // Nothing from elsewhere: no links out, no images, styles or scripts fetched.
  for (const char* outside : {"src=", "<link", "@import", "url(", "href=\"http", "<script"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  for (const std::string& inside : {context.SourceSha256, std::string("vanterra-batch --report r x.csv"),
                                    std::string("2026-12-17 15:30 UTC"), std::string("0x56414E5445525241")})
    EXPECT_NE(page.find(inside), std::string::npos) << inside;
  EXPECT_EQ(std::count(page.begin(), page.end(), '\0'), 0);
}

TEST(Report, WhatProtectionWouldChangeStandsBesideTheListing) {
  TTaxon taxon = Katakuri();
  taxon.Protected = {4, 1, 0, 0};
  const TReportedTaxon reported = AssessForReport(taxon, 20, TAttitude::Best, 0.7);
  const std::string page = TaxonReportPage(taxon, reported.Assessment, &reported.Sensitivity, TReportContext{});
  const auto section = page.find("<h2>保護による変化 / What protection would change</h2>");
  ASSERT_NE(section, std::string::npos);
  EXPECT_LT(page.find("<h2>評価 / The listing</h2>"), section);
  std::set<std::string> shown;
  for (const auto& [column, value] : MarkedCells(page)) shown.insert(column);
  for (const char* column : {"protected_a1", "protection_success", "protected_red_list_category", "protected_criteria",
                             "protected_exact_100", "protected_exact_lo_100", "protected_exact_hi_100"})
    EXPECT_EQ(shown.count(column), 1u) << column;
  const TFewestMeshes& fewest = reported.Assessment.Protection.Fewest;
  EXPECT_EQ(shown.count("protect_total"), fewest.Added ? 1u : 0u);
  EXPECT_EQ(shown.count("protect_note"), fewest.Added ? 0u : 1u);
  EXPECT_NE(page.find("<title>保護メッシュ数に対する P(100 y) と区分"), std::string::npos) << "the picture";

  const std::string index = ReportIndexPage({ReportIndexEntry(taxon, reported.Assessment, "k.html")}, TReportContext{});
  TProtectionTally tally;
  tally.Add(reported.Assessment.Listing.Category, reported.Assessment.Protection.Listing.Category,
            fewest.Added ? std::to_string(fewest.Total) : "");
  ASSERT_EQ(tally.Threatened, 1) << "a taxon listed threatened";
  EXPECT_NE(index.find("what protection would change (P = 0.7): " + tally.Text()), std::string::npos);
}

TEST(Report, TheIndexListsFailedRowsInLineOrder) {
  const TTaxon taxon = Katakuri();
  const TReportedTaxon reported = AssessForReport(taxon, 0, TAttitude::Best);
  std::vector<TReportIndexEntry> entries{FailedIndexEntry(9, "Late", "column a2: \"x\" is not a whole number"),
                                         ReportIndexEntry(taxon, reported.Assessment, "カタクリ.html"),
                                         FailedIndexEntry(2, "", "malformed quoting")};
  const std::string index = ReportIndexPage(entries, TReportContext{});
  const std::size_t two = index.find(">2</td>"), four = index.find(">4</td>"), nine = index.find(">9</td>");
  ASSERT_NE(nine, std::string::npos);
  EXPECT_LT(two, four);
  EXPECT_LT(four, nine);
  EXPECT_NE(index.find("column a2: &quot;x&quot; is not a whole number"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"カタクリ.html\">"), std::string::npos);
  EXPECT_EQ(index.find("<a href=\"\""), std::string::npos) << "a failed row links nowhere";

  TRedListReport whole(TReportContext{});
  whole.Add(taxon, reported.Assessment, &reported.Sensitivity);
  whole.AddFailure(2, "", "malformed quoting");
  const std::string document = whole.Document();
  EXPECT_NE(document.find("<a href=\"#taxon-4\">"), std::string::npos);
  EXPECT_NE(document.find("<article class=\"sheet\" id=\"taxon-4\">"), std::string::npos);
}

}  // namespace
