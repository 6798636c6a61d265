#include "chart/uGraph.h"

#include <cassert>
#include <string>

#include "extended/Extended.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

namespace {

// Real quotients and products are formed in extended precision; a scale is
// rounded to double only when it is stored.
double Quotient(std::int64_t numerator, std::int64_t denominator) {
  return (TExtended(numerator) / denominator).ToDouble();
}

constexpr int AxisTextPoints = 18;

}  // namespace

void TGraph::SetSize(std::int32_t width, std::int32_t height) {
  FWidth = width;
  FHeight = height;
  FPlotWidth = width - (FMarginLeft + FMarginRight);
  FPlotHeight = height - (FMarginTop + FMarginBottom);
  FXScale = Quotient(FPlotWidth, FXMax);
  FYScale = Quotient(FPlotHeight, FYMax);
  PlaceSeriesColumns();
  PlaceTopRow();
}

void TGraph::SetYMax(std::int32_t value) {
  if (value <= 0) throw EZeroDivide();
  FYMax = value;
  FYScale = Quotient(FPlotHeight, FYMax);
  PlaceTopRow();
}

void TGraph::PlaceSeriesColumns() {
  for (std::size_t i = 0; i < FSeriesColumns.size(); ++i)
    FSeriesColumns[i] = XPos(static_cast<std::int32_t>(i) * YearsPerPeriod);
}

std::int32_t TGraph::SeriesColumn(std::size_t i) const {
  return i < FSeriesColumns.size() ? FSeriesColumns[i] : XPos(static_cast<std::int32_t>(i) * YearsPerPeriod);
}

std::int32_t TGraph::XPos(std::int32_t v) const { return FMarginLeft + TruncProduct(v, FXScale); }

void TGraph::PlaceTopRow() { FTopRow = Row(FYMax); }

std::int32_t TGraph::Row(std::int32_t v) const { return FPlotHeight + FMarginTop - TruncProduct(v, FYScale); }

std::int32_t TGraph::YPos(std::int32_t v) const { return v == FYMax ? FTopRow : Row(v); }

void TGraph::DrawAxes(TCanvas& canvas) const {
  assert(FWidth > 0 && FHeight > 0);
  canvas.SetBrushColor(Background);
  canvas.FillRect(0, 0, FWidth, FHeight);

  canvas.SetPenColor(Grid);
  // The lines sit every ten years; FXStep only says how many there are.
  const std::int32_t verticals = FXMax / FXStep;
  for (std::int32_t a = 0; a <= verticals; ++a) {
    canvas.MoveTo(XPos(a * YearsPerPeriod), YPos(0));
    canvas.LineTo(XPos(a * YearsPerPeriod), YPos(FYMax));
  }
  for (std::int32_t i = 0; i <= YDivisions; ++i) {
    // The product is formed in 64 bits: a large maximum times ten still fits.
    const std::int32_t value = Trunc(TExtended(std::int64_t{i} * FYMax) / YDivisions);
    const std::int32_t y = YPos(value);
    canvas.MoveTo(XPos(0), y);
    canvas.LineTo(XPos(FXMax), y);
  }

  canvas.SetFontColor(AxisText);
  canvas.SetFontSize(AxisTextPoints);
  // The years across end where the runs do; the percent up is always 100.
  canvas.TextOut(XPos(FXMax / 2) - 10, YPos(0) + 10, "年");
  canvas.TextOut(XPos(0) - 10, YPos(0) + 10, "0");
  canvas.TextOut(XPos(FXMax) - 30, YPos(0) + 10, std::to_string(FXMax));
  canvas.TextOut(XPos(0) - FMarginLeft + 10, YPos(FYMax) - 30, "生残個体数(%)");
  canvas.TextOut(XPos(0) - 50, YPos(FYMax), "100");
}

void TGraph::DrawSeries(TCanvas& canvas, std::span<const std::int32_t> values) const {
  assert(FWidth > 0 && FHeight > 0);
  if (values.empty()) return;
  canvas.SetPenColor(values.back() > 0 ? Surviving : Extinct);
  // Each segment starts where the one before ended.
  int x = SeriesColumn(0);
  int y = YPos(values[0]);
  for (std::size_t i = 1; i < values.size(); ++i) {
    const int nextX = SeriesColumn(i);
    const int nextY = YPos(values[i]);
    canvas.MoveTo(x, y);
    canvas.LineTo(nextX, nextY);
    x = nextX;
    y = nextY;
  }
}

void DrawFreshChart(TGraph& graph, TRaster& raster) {
  raster.SetSize(ChartWidth, ChartHeight);
  graph.SetSize(raster.Width(), raster.Height());
  graph.DrawAxes(raster.Canvas());
}
