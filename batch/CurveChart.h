#pragma once
// The picture of one taxon's assessment for a report: the exact extinction
// curve over the hundred years with its band between the bounds, the Monte
// Carlo rates as points, and criterion E's thresholds (its table in
// Criteria.h) each marked at its own time limit, with Japanese and English
// labels. Drawn on the platform canvas it is handed.
// REQUIRES: a canvas of at least CurveChartWidth x CurveChartHeight pixels.

#include <array>
#include <string>

#include "batch/ExactExtinction.h"

// Large enough to print across a page at 150 pixels per inch.
inline constexpr int CurveChartWidth = 1200;
inline constexpr int CurveChartHeight = 800;

class TCanvas;

struct TCurveChartData {
  std::string Taxon;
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
// What the picture shows of an assessment.
TCurveChartData CurveChartData(const TTaxon& taxon, const TAssessment& assessment);
