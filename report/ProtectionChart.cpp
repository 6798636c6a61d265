#include "report/ProtectionChart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "assess/Criteria.h"
#include "redlist/CategoryTable.h"
#include "report/CurveChart.h"

namespace {

constexpr int Left = 130;
constexpr int Right = 40;
constexpr int Top = 80;
constexpr int Bottom = 170;
constexpr int PlotWidth = ProtectionChartWidth - Left - Right;
constexpr int PlotHeight = ProtectionChartHeight - Top - Bottom;
constexpr int BandTop = Top + PlotHeight + 50;
constexpr int BandHeight = 28;

constexpr TColor GridGrey{210, 210, 210};
constexpr TColor AxisBlack{0, 0, 0};
constexpr TColor CurveBlue{20, 60, 170};
constexpr TColor ChoiceGreen{0, 130, 60};
constexpr int ProbabilityMarks = 10;

// A colour written "#rrggbb".
constexpr TColor ColorOf(std::string_view hex) {
  const auto digit = [&](std::size_t at) {
    const char c = hex[at];
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  };
  const auto pair = [&](std::size_t at) { return static_cast<std::uint8_t>(digit(at) * 16 + digit(at + 1)); };
  return {pair(1), pair(3), pair(5)};
}

// The colour of a category's rank (ThreatCategories'): the report's badge's
// for a threatened one, a grey where none is met.
TColor RankColor(const std::string& category) {
  const int rank = ThreatRank(category);
  return rank == 0 ? TColor{200, 200, 200} : ColorOf(CategoryKindOf(ThreatCategories[rank])->Colour);
}
static_assert(ColorOf("#f9e814") == TColor{249, 232, 20});

int XOf(std::int32_t added, std::int32_t most) {
  return Left + static_cast<int>(std::lround(most > 0 ? static_cast<double>(added) / most * PlotWidth : 0.0));
}
int YOf(double probability) {
  return Top + PlotHeight - static_cast<int>(std::lround(std::clamp(probability, 0.0, 1.0) * PlotHeight));
}

void DrawAxes(TCanvas& canvas, std::int32_t most) {
  canvas.SetPenColor(GridGrey);
  for (int i = 0; i <= ProbabilityMarks; ++i) {
    canvas.MoveTo(Left, YOf(static_cast<double>(i) / ProbabilityMarks));
    canvas.LineTo(Left + PlotWidth, YOf(static_cast<double>(i) / ProbabilityMarks));
  }
  canvas.SetPenColor(AxisBlack);
  canvas.MoveTo(Left, Top);
  canvas.LineTo(Left, Top + PlotHeight);
  canvas.LineTo(Left + PlotWidth + 1, Top + PlotHeight);
  for (int i = 0; i <= ProbabilityMarks; i += 2)
    PictureText(canvas, Left - 70, YOf(static_cast<double>(i) / ProbabilityMarks) - 10,
                std::to_string(i * 100 / ProbabilityMarks) + " %", AxisBlack, LeastPicturePoints);
  // About ten marks along the meshes, at whole counts.
  const std::int32_t every = std::max<std::int32_t>(1, (most + 9) / 10);
  for (std::int32_t n = 0; n <= most; n += every) {
    canvas.MoveTo(XOf(n, most), Top + PlotHeight);
    canvas.LineTo(XOf(n, most), Top + PlotHeight + 8);
    PictureText(canvas, XOf(n, most) - 8, Top + PlotHeight + 12, std::to_string(n), AxisBlack, LeastPicturePoints);
  }
  PictureText(canvas, Left, Top - 34, "P(100 y)", AxisBlack, 14);
  PictureText(canvas, Left + PlotWidth / 2 - 220, BandTop + BandHeight + 14,
              "保護を加えるメッシュ数 / meshes protected more", AxisBlack, 14);
  PictureText(canvas, 12, BandTop + 2, "区分 / category", AxisBlack, LeastPicturePoints);
}

}  // namespace

void DrawProtectionChart(TCanvas& canvas, const TProtectionChartData& data) {
  canvas.SetBrushColor(CurveChartPaper);
  canvas.FillRect(0, 0, ProtectionChartWidth, ProtectionChartHeight);
  PictureText(canvas, 12, 12, data.Title, AxisBlack, 14);
  if (data.Path.empty()) return;
  const std::int32_t most = data.Path.back().Added;
  DrawAxes(canvas, most);
  // The category at each count, as a band: each step's colour up to the next.
  for (std::size_t i = 0; i < data.Path.size(); ++i) {
    const TProtectionStep& step = data.Path[i];
    const int left = XOf(step.Added, most);
    const int right = i + 1 < data.Path.size() ? XOf(data.Path[i + 1].Added, most) : left + 2;
    canvas.SetBrushColor(RankColor(step.Category));
    canvas.FillRect(left, BandTop, std::max(right, left + 1), BandTop + BandHeight);
  }
  canvas.SetPenColor(CurveBlue);
  for (int offset = -1; offset <= 1; ++offset) {
    canvas.MoveTo(XOf(data.Path[0].Added, most), YOf(data.Path[0].Probability100) + offset);
    for (const TProtectionStep& step : data.Path)
      canvas.LineTo(XOf(step.Added, most), YOf(step.Probability100) + offset);
  }
  if (data.Fewest) {
    const int x = XOf(*data.Fewest, most);
    canvas.SetPenColor(ChoiceGreen);
    for (int offset = -1; offset <= 1; ++offset) {
      canvas.MoveTo(x + offset, Top);
      canvas.LineTo(x + offset, BandTop + BandHeight);
    }
    canvas.SetBrushColor(CurveChartPaper);
    PictureText(canvas, std::min(x + 8, Left + PlotWidth - 300), Top + 6,
                "最少の選択 / fewest meshes: " + std::to_string(*data.Fewest), ChoiceGreen, 13);
  }
}
