#pragma once
// The picture of one taxon's assessment for a report: the exact extinction
// curve over the hundred years with its band between the bounds, the Monte
// Carlo rates as points, and criterion E's thresholds (its table in
// Criteria.h) each marked at its own time limit, with Japanese and English
// labels, under a title line. Drawn on the platform canvas it is handed.
// REQUIRES: a canvas of at least CurveChartWidth x CurveChartHeight pixels.

#include <array>
#include <string>

#include "assess/ExactExtinction.h"
#include "platform/Canvas.h"

// Large enough to print across a page at 150 pixels per inch.
inline constexpr int CurveChartWidth = 1200;
inline constexpr int CurveChartHeight = 800;

// The paper a report's pictures are drawn on.
inline constexpr TColor CurveChartPaper{255, 255, 255};

// The least a report's picture's text is set in, in the canvas's points: a
// picture 1200 pixels wide printed across an A4 sheet's 184 mm between its
// margins sets 13 points (17 pixels) at 7.4 pt, the tornado chart's 900
// printed 136 mm wide at 7.3 pt: above the 7 pt a printed text needs.
inline constexpr int LeastPicturePoints = 13;

// A text of a report's picture at (x, y) in `points`, on the paper's colour.
void PictureText(TCanvas& canvas, int x, int y, const std::string& text, TColor color, int points);

struct TCurveChartData {
  std::string Title;  // PictureTitle's
  TExtinctionCurve Exact{};
  TExtinctionCurve Low{};
  TExtinctionCurve High{};
  TExtinctionCurve MonteCarlo{};
  // The years at which criterion E's CR, EN and VU thresholds are read.
  std::array<double, 3> LimitYears{10, 20, 100};
};

void DrawCurveChart(TCanvas& canvas, const TCurveChartData& data);

struct TTaxon;
struct TAssessment;
// What the picture shows of an assessment, under `title`.
TCurveChartData CurveChartData(const TTaxon& taxon, const TAssessment& assessment, std::string title);

// A picture's title line: the taxon, its listed category with the criteria
// met (the category alone where none is), and `made` (the program, its
// version and the date):
// "カタクリ · EN A3b; C1 · vanterra-batch 0.1.0 · 2026-12-17 15:30 UTC".
std::string PictureTitle(const TTaxon& taxon, const TAssessment& assessment, const std::string& made);

// The title line across the top margin of the window's chart (uGraph.h),
// right of its vertical axis's text.
void DrawChartTitle(TCanvas& canvas, const std::string& title);
