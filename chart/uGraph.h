#pragma once
// The survival chart: plants (vertical, 0 to the initial total) against years
// (horizontal, 0 to 100) inside fixed margins, drawn onto a canvas it is handed.
//
// TGraph keeps only geometry, no picture: DrawAxes paints the empty chart over
// the whole raster, DrawSeries adds one run's polyline, and runs accumulate on
// the raster until the next DrawAxes.
// REQUIRES: SetSize before anything is drawn; SetYMax with the initial plant
// total before the runs of that total are drawn.

#include <array>
#include <cstdint>
#include <span>

#include "model/Periods.h"
#include "platform/Canvas.h"
#include "platform/Raster.h"

// The raster every front end draws the chart on.
inline constexpr std::int32_t ChartWidth = 720;
inline constexpr std::int32_t ChartHeight = 360;

class TGraph {
 public:
  TGraph() {
    PlaceSeriesColumns();
    PlaceTopRow();
  }

  void SetSize(std::int32_t width, std::int32_t height);
  // Throws EZeroDivide for a maximum of 0 or below and then keeps the former
  // maximum, so a later DrawAxes still draws the last good grid.
  void SetYMax(std::int32_t value);

  std::int32_t XPos(std::int32_t v) const;  // years to a column
  std::int32_t YPos(std::int32_t v) const;  // plants to a row; 0 is the bottom of the plot

  void DrawAxes(TCanvas& canvas) const;
  // values[i] is the plant total at period index i (year 10 * i); the last
  // one picks the colour.
  void DrawSeries(TCanvas& canvas, std::span<const std::int32_t> values) const;

  static constexpr TColor Background{240, 240, 255};
  static constexpr TColor Grid{0, 0, 0};
  static constexpr TColor AxisText{0, 0, 102};
  static constexpr TColor Surviving{0, 0, 255};
  static constexpr TColor Extinct{255, 68, 68};

 private:
  // The columns of the ten-year points, which every run passes through, are
  // placed when the horizontal scale changes rather than for every segment.
  void PlaceSeriesColumns();
  std::int32_t SeriesColumn(std::size_t i) const;
  // Every run starts at the maximum, the initial total, whose product with
  // the scale comes out at a whole number of rows: there TruncProduct takes
  // its slow extended path. So the row of the maximum is placed when the
  // scale changes.
  void PlaceTopRow();
  std::int32_t Row(std::int32_t v) const;

  static constexpr std::int32_t FMarginLeft = 80;
  static constexpr std::int32_t FMarginRight = 20;
  static constexpr std::int32_t FMarginTop = 40;
  static constexpr std::int32_t FMarginBottom = 60;
  // Years across, and the spacing of the vertical grid lines.
  static constexpr std::int32_t FXMax = Periods * YearsPerPeriod;
  static constexpr std::int32_t FXStep = YearsPerPeriod;
  // The horizontal grid lines divide the plants in tenths of the maximum.
  static constexpr std::int32_t YDivisions = 10;

  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  std::int32_t FPlotWidth = 0;
  std::int32_t FPlotHeight = 0;
  double FXScale = 0.0;
  double FYScale = 0.0;
  std::int32_t FYMax = 100;
  std::array<std::int32_t, Periods + 1> FSeriesColumns{};
  std::int32_t FTopRow = 0;
};

// The chart as a fresh start shows it, in the window and wherever its runs
// are drawn again: `raster` at the chart's size, `graph` fitted to it, the
// empty chart drawn over the whole raster.
void DrawFreshChart(TGraph& graph, TRaster& raster);
