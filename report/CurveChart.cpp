#include "report/CurveChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "assess/Category.h"
#include "assess/Criteria.h"
#include "assess/SurveyQuantities.h"
#include "assess/Taxon.h"
#include "chart/uGraph.h"
#include "platform/Canvas.h"
#include "redlist/ShownText.h"

namespace {

constexpr int Left = 130;
constexpr int Right = 40;
constexpr int Top = 80;
constexpr int Bottom = 150;
constexpr int PlotWidth = CurveChartWidth - Left - Right;
constexpr int PlotHeight = CurveChartHeight - Top - Bottom;

constexpr TColor GridGrey{210, 210, 210};
constexpr TColor AxisBlack{0, 0, 0};
constexpr TColor BandBlue{190, 210, 245};
constexpr TColor CurveBlue{20, 60, 170};
constexpr TColor RatesRed{215, 50, 40};
constexpr TColor ThresholdGreen{0, 130, 60};

// The time axis spans the runs' periods; the probability axis is marked in tenths.
constexpr int AxisYears = Periods * YearsPerPeriod;
constexpr int ProbabilityMarks = 10;

int XOf(double years) { return Left + static_cast<int>(std::lround(years / AxisYears * PlotWidth)); }
int YOf(double probability) {
  return Top + PlotHeight - static_cast<int>(std::lround(std::clamp(probability, 0.0, 1.0) * PlotHeight));
}

// A line `width` pixels wide, as parallel one-pixel lines.
void ThickLine(TCanvas& canvas, int x0, int y0, int x1, int y1, int width) {
  for (int offset = -(width / 2); offset <= width / 2; ++offset) {
    canvas.MoveTo(x0, y0 + offset);
    canvas.LineTo(x1, y1 + offset);
  }
}

void DrawGrid(TCanvas& canvas) {
  canvas.SetPenColor(GridGrey);
  for (int s = 0; s <= Periods; ++s) {
    canvas.MoveTo(XOf(YearsPerPeriod * s), Top);
    canvas.LineTo(XOf(YearsPerPeriod * s), Top + PlotHeight);
  }
  for (int i = 0; i <= ProbabilityMarks; ++i) {
    canvas.MoveTo(Left, YOf(static_cast<double>(i) / ProbabilityMarks));
    canvas.LineTo(Left + PlotWidth, YOf(static_cast<double>(i) / ProbabilityMarks));
  }
  canvas.SetPenColor(AxisBlack);
  canvas.MoveTo(Left, Top);
  canvas.LineTo(Left, Top + PlotHeight);
  canvas.LineTo(Left + PlotWidth + 1, Top + PlotHeight);
  for (int s = 0; s <= Periods; ++s) {
    const std::string label = std::to_string(YearsPerPeriod * s);
    PictureText(canvas, XOf(YearsPerPeriod * s) - 6 * static_cast<int>(label.size()), Top + PlotHeight + 8, label,
                AxisBlack, LeastPicturePoints);
  }
  for (int i = 0; i <= ProbabilityMarks; ++i) {
    const std::string label = std::to_string(100 * i / ProbabilityMarks);  // percent
    PictureText(canvas, Left - 20 - 11 * static_cast<int>(label.size()),
                YOf(static_cast<double>(i) / ProbabilityMarks) - 10, label, AxisBlack, LeastPicturePoints);
  }
  PictureText(canvas, Left + PlotWidth / 2 - 60, Top + PlotHeight + 40, "年 / years", AxisBlack, 14);
  PictureText(canvas, 10, Top - 45, "絶滅確率 / probability of extinction (%)", AxisBlack, 14);
}

void DrawBand(TCanvas& canvas, const TCurveChartData& data) {
  canvas.SetPenColor(BandBlue);
  for (int x = XOf(0); x <= XOf(AxisYears); ++x) {
    const double years = static_cast<double>(AxisYears) * (x - Left) / PlotWidth;
    canvas.MoveTo(x, YOf(ProbabilityAt(data.High, years)));
    canvas.LineTo(x, YOf(ProbabilityAt(data.Low, years)) + 1);
  }
}

void DrawCurve(TCanvas& canvas, const TCurveChartData& data) {
  canvas.SetPenColor(CurveBlue);
  for (int s = 0; s < Periods; ++s)
    ThickLine(canvas, XOf(YearsPerPeriod * s), YOf(data.Exact[s]), XOf(YearsPerPeriod * (s + 1)),
              YOf(data.Exact[s + 1]), 3);
}

void DrawRates(TCanvas& canvas, const TCurveChartData& data) {
  canvas.SetBrushColor(RatesRed);
  for (int s = 0; s <= Periods; ++s) {
    const int x = XOf(YearsPerPeriod * s), y = YOf(data.MonteCarlo[s]);
    canvas.FillRect(x - 5, y - 5, x + 6, y + 6);
  }
}

void DrawThresholds(TCanvas& canvas, const TCurveChartData& data) {
  for (std::size_t i = 0; i < CriterionE.Thresholds.size(); ++i) {
    const TThreshold& t = CriterionE.Thresholds[i];
    const double years = data.LimitYears[i];
    canvas.SetPenColor(ThresholdGreen);
    // A mark at the threshold, from the limit back ten years: reaching it
    // there or higher puts the taxon in the category.
    const int x = XOf(years), y = YOf(t.Value);
    ThickLine(canvas, XOf(std::max(0.0, years - YearsPerPeriod)), y, x, y, 3);
    canvas.MoveTo(x, y - 12);
    canvas.LineTo(x, y + 13);
    const std::string label =
        std::string(t.Category) + " " + ShownOnItsSide(t.Value, t.Value, true) + " % / " + YearsText(years) + " 年";
    PictureText(canvas, std::min(x - 150, Left + PlotWidth - 170), y - 34, label, ThresholdGreen, LeastPicturePoints);
  }
}

void DrawLegend(TCanvas& canvas) {
  const int y = CurveChartHeight - 55;
  canvas.SetBrushColor(BandBlue);
  canvas.FillRect(Left, y, Left + 40, y + 20);
  PictureText(canvas, Left + 50, y, "95 % 区間 / 95 % band", AxisBlack, LeastPicturePoints);
  canvas.SetPenColor(CurveBlue);
  ThickLine(canvas, Left + 300, y + 10, Left + 340, y + 10, 3);
  PictureText(canvas, Left + 350, y, "厳密解 / exact", AxisBlack, LeastPicturePoints);
  canvas.SetBrushColor(RatesRed);
  canvas.FillRect(Left + 545, y + 5, Left + 556, y + 16);
  PictureText(canvas, Left + 570, y, "モンテカルロ / Monte Carlo", AxisBlack, LeastPicturePoints);
  canvas.SetPenColor(ThresholdGreen);
  ThickLine(canvas, Left + 850, y + 10, Left + 890, y + 10, 3);
  PictureText(canvas, Left + 900, y, "基準 E / criterion E", AxisBlack, LeastPicturePoints);
}

}  // namespace

void DrawCurveChart(TCanvas& canvas, const TCurveChartData& data) {
  canvas.SetBrushColor(CurveChartPaper);
  canvas.FillRect(0, 0, CurveChartWidth, CurveChartHeight);
  DrawBand(canvas, data);
  DrawGrid(canvas);
  DrawCurve(canvas, data);
  DrawThresholds(canvas, data);
  DrawRates(canvas, data);
  DrawLegend(canvas);
  PictureText(canvas, 10, 6, data.Title, AxisBlack, 14);
}

TCurveChartData CurveChartData(const TTaxon& taxon, const TAssessment& a, std::string title) {
  TCurveChartData data{std::move(title), a.Exact, a.Bounds.Low, a.Bounds.High};
  for (int s = 0; s <= Periods; ++s)
    data.MonteCarlo[s] = static_cast<double>(a.Tally.ExtinctCounts[s]) / a.Tally.RunCount;
  for (std::size_t i = 0; i < CriterionE.Thresholds.size(); ++i)
    data.LimitYears[i] = CriterionE.Thresholds[i].Horizon->For(taxon.GenerationYears);
  return data;
}

void PictureText(TCanvas& canvas, int x, int y, const std::string& text, TColor color, int points) {
  canvas.SetBrushColor(CurveChartPaper);
  canvas.SetFontColor(color);
  canvas.SetFontSize(points);
  canvas.TextOut(x, y, text);
}

std::string PictureTitle(const TTaxon& taxon, const TAssessment& a, const std::string& made) {
  // The criteria in the red-list form start with the category they give.
  return ShownName(taxon.Name) + " · " +
         (a.Listing.CriteriaText.empty() ? a.Listing.Category : a.Listing.CriteriaText) + " · " + made;
}

void DrawChartTitle(TCanvas& canvas, const std::string& title) {
  // Right of the vertical axis's text, which ends near 180 pixels in.
  canvas.SetBrushColor(TGraph::Background);
  canvas.SetFontColor(TGraph::AxisText);
  canvas.SetFontSize(10);
  canvas.TextOut(200, 14, title);
}
