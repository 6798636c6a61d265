#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart/uGraph.h"
#include "platform/Bitmap.h"
#include "platform/Errors.h"
#include "tests/RecordingCanvas.h"
#include "tests/X87.h"

namespace {

TGraph ChartOf(std::int32_t yMax) {
  TGraph graph;
  graph.SetSize(720, 360);
  if (yMax != 100) graph.SetYMax(yMax);
  return graph;
}

TEST(Geometry, HorizontalPositions) {
  const TGraph graph = ChartOf(100);
  EXPECT_EQ(graph.XPos(0), 80);
  EXPECT_EQ(graph.XPos(50), 390);
  EXPECT_EQ(graph.XPos(100), 700);
  EXPECT_EQ(graph.XPos(10), 142);
}

struct Vertical {
  std::int32_t yMax;
  std::int32_t middle;  // YPos(yMax / 2)
  std::int32_t top;     // YPos(yMax)
};

void PrintTo(const Vertical& v, std::ostream* os) { *os << "maximum " << v.yMax; }

class VerticalPositions : public ::testing::TestWithParam<Vertical> {};

// The top row is 40, or 41 where yMax times the stored scale falls just short
// of 260 and truncates to 259.
TEST_P(VerticalPositions, BottomMiddleAndTop) {
  const Vertical& v = GetParam();
  const TGraph graph = ChartOf(v.yMax);
  EXPECT_EQ(graph.YPos(0), 300);
  EXPECT_EQ(graph.YPos(v.yMax / 2), v.middle);
  EXPECT_EQ(graph.YPos(v.yMax), v.top);
}

INSTANTIATE_TEST_SUITE_P(Maxima, VerticalPositions,
                         ::testing::Values(Vertical{100, 170, 40}, Vertical{322, 171, 41}, Vertical{3162, 170, 40},
                                           Vertical{74570, 171, 41}, Vertical{15, 179, 41},
                                           Vertical{2147483647, 171, 41}));

#ifdef VANTERRA_X87_LONG_DOUBLE
// Every row the chart places, for every maximum up to 30000 and some larger
// ones, as the x87 unit computes it: the scale a quotient rounded to double,
// the grid values and the rows truncated extended products.
TEST(VerticalPositions, AgreeWithTheX87Unit) {
  auto x87Row = [](std::int32_t v, std::int32_t yMax) {
    const auto scale = static_cast<double>(static_cast<long double>(260) / yMax);
    return 300 - static_cast<std::int32_t>(static_cast<long double>(v) * scale);
  };
  std::vector<std::int32_t> maxima;
  for (std::int32_t m = 1; m <= 30000; ++m) maxima.push_back(m);
  for (std::int32_t m = 2147483647; m > 30000; m = m / 3 * 2) maxima.push_back(m);
  for (std::int32_t yMax : maxima) {
    const TGraph graph = ChartOf(yMax);
    for (std::int64_t i = 0; i <= 10; ++i) {
      const auto grid = static_cast<std::int32_t>(static_cast<long double>(i * yMax) / 10);
      ASSERT_EQ(graph.YPos(grid), x87Row(grid, yMax)) << "grid line " << i << " of " << yMax;
    }
    for (std::int32_t v : {yMax / 3, yMax - 1, yMax / 7 * 3})
      ASSERT_EQ(graph.YPos(v), x87Row(v, yMax)) << v << " of " << yMax;
  }
}
#endif

TEST(SetYMax, ZeroFailsAsDivisionByZeroAndKeepsTheLastGoodMaximum) {
  TGraph graph = ChartOf(322);
  for (std::int32_t bad : {0, -1}) {
    try {
      graph.SetYMax(bad);
      FAIL() << "expected EZeroDivide";
    } catch (const EZeroDivide& e) {
      EXPECT_STREQ(e.what(), "0 による浮動小数点数除算");
    }
  }
  EXPECT_EQ(graph.YPos(322), 41);
  TRecordingCanvas canvas;
  graph.DrawAxes(canvas);
  EXPECT_EQ(canvas.Named("LineTo").back(), "LineTo 700 41") << "the top grid line stays at the top";
}

TEST(DrawAxes, DrawsBackgroundGridAndTextsInOrder) {
  TRecordingCanvas canvas;
  ChartOf(322).DrawAxes(canvas);
  const TGraph graph = ChartOf(322);
  std::vector<std::string> expected{"Brush 240,240,255", "FillRect 0 0 720 360", "Pen 0,0,0"};
  for (int a = 0; a <= 10; ++a) {
    const std::string x = std::to_string(graph.XPos(a * 10));
    expected.push_back("MoveTo " + x + " 300");
    expected.push_back("LineTo " + x + " 41");
  }
  // Grid values 0, 32, 64, 96, 128, 161, 193, 225, 257, 289, 322.
  for (std::int32_t value : {0, 32, 64, 96, 128, 161, 193, 225, 257, 289, 322}) {
    const std::string y = std::to_string(graph.YPos(value));
    expected.push_back("MoveTo 80 " + y);
    expected.push_back("LineTo 700 " + y);
  }
  for (const char* call : {"FontColor 0,0,102", "FontSize 18", "TextOut 380 310 年", "TextOut 70 310 0",
                           "TextOut 670 310 100", "TextOut 10 11 生残個体数(%)", "TextOut 30 41 100"})
    expected.push_back(call);
  EXPECT_EQ(canvas.Calls, expected);
}

TEST(DrawAxes, HorizontalGridOfTheLargestMaximumDoesNotWrap) {
  TRecordingCanvas canvas;
  ChartOf(2147483647).DrawAxes(canvas);
  const auto lines = canvas.Named("LineTo");
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[11], "LineTo 700 300");
  EXPECT_EQ(lines[16], "LineTo 700 171");
  EXPECT_EQ(lines[21], "LineTo 700 41");
}

TEST(DrawSeries, TenSegmentsFromYearZeroToYearHundred) {
  TRecordingCanvas canvas;
  const TGraph graph = ChartOf(100);
  const std::array<std::int32_t, 11> values{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 5};
  graph.DrawSeries(canvas, values);
  ASSERT_EQ(canvas.Calls.size(), 21u);
  EXPECT_EQ(canvas.Calls[0], "Pen 0,0,255");
  EXPECT_EQ(canvas.Calls[1], "MoveTo 80 40");
  EXPECT_EQ(canvas.Calls[2], "LineTo 142 66");
  EXPECT_EQ(canvas.Calls[20], "LineTo 700 287");
}

// The columns of a run's points, and the row of the maximum, are placed
// ahead, when the size or maximum changes; the points must still be where a
// chart made at that size and maximum from the start puts them, after any
// change of size or maximum, and for series that go on past year 100.
TEST(DrawSeries, PointsFollowEveryChangeOfSizeAndMaximum) {
  struct Change {
    std::int32_t width, height, yMax;  // a maximum of 0 keeps the one before
  };
  TGraph graph;
  std::int32_t m = 100;
  for (const Change& change : {Change{720, 360, 0}, Change{720, 360, 3}, Change{401, 293, 0},
                               Change{401, 293, 2147483647}, Change{720, 360, 0}, Change{720, 360, 1000}}) {
    graph.SetSize(change.width, change.height);
    if (change.yMax != 0) graph.SetYMax(m = change.yMax);
    const std::vector<std::int32_t> values{m, m, m / 2, m / 3, 1, 0, m, m / 7, m - 1, 2, 1, m};
    TRecordingCanvas canvas;
    graph.DrawSeries(canvas, values);
    TGraph fresh;
    fresh.SetSize(change.width, change.height);
    fresh.SetYMax(m);
    std::vector<std::string> expected{"Pen 0,0,255"};
    for (std::size_t i = 1; i < values.size(); ++i) {
      const auto point = [&](std::size_t k) {
        return std::to_string(fresh.XPos(static_cast<std::int32_t>(k) * 10)) + " " +
               std::to_string(fresh.YPos(values[k]));
      };
      expected.push_back("MoveTo " + point(i - 1));
      expected.push_back("LineTo " + point(i));
    }
    EXPECT_EQ(canvas.Calls, expected) << change.width << "x" << change.height << ", maximum " << m;
  }
}

TEST(DrawSeries, NothingForNoValues) {
  TRecordingCanvas canvas;
  ChartOf(100).DrawSeries(canvas, {});
  EXPECT_TRUE(canvas.Calls.empty());
}

// Pixels of the real 720 x 360 raster.
class ChartRaster : public ::testing::Test {
 protected:
  TBitmap bitmap;
  TGraph graph = ChartOf(100);
  void SetUp() override {
    bitmap.SetSize(720, 360);
    graph.DrawAxes(bitmap.Canvas());
  }
  TColor At(int x, int y) const { return bitmap.Pixel(x, y); }
};

TEST_F(ChartRaster, BackgroundWhereNothingIsDrawn) {
  for (auto [x, y] : {std::pair{0, 0}, {719, 359}, {100, 100}, {79, 200}, {710, 200}, {400, 330}})
    EXPECT_EQ(At(x, y), TGraph::Background) << x << "," << y;
}

TEST_F(ChartRaster, GridLinesLeaveTheirEndPointsUncoloured) {
  EXPECT_EQ(At(80, 300), TGraph::Grid);
  EXPECT_EQ(At(142, 200), TGraph::Grid);
  EXPECT_EQ(At(699, 40), TGraph::Grid);
  EXPECT_EQ(At(700, 41), TGraph::Grid);
  // Neither the top grid line nor the last vertical one reaches the corner.
  EXPECT_EQ(At(700, 40), TGraph::Background);
  EXPECT_EQ(At(80, 39), TGraph::Background);
}

TEST_F(ChartRaster, AxisTextsSitOnBackgroundBoxes) {
  // "年" under the middle of the axis: its box reaches up to row 310, and
  // holds glyph pixels in the axis text colour.
  int ink = 0;
  for (int y = 310; y < 340; ++y)
    for (int x = 380; x < 404; ++x) {
      const TColor p = At(x, y);
      if (p == TGraph::AxisText) ++ink;
      EXPECT_TRUE(p.Red == p.Green && p.Blue >= 102) << x << "," << y;
    }
  EXPECT_GT(ink, 10);
}

TEST_F(ChartRaster, TextBoxesHideTheGridBeneath) {
  // Drawn over the runs, a text's box covers them in the background colour.
  const std::array<std::int32_t, 11> flat{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
  graph.DrawSeries(bitmap.Canvas(), flat);
  bitmap.Canvas().SetBrushColor(TGraph::Background);
  bitmap.Canvas().TextOut(200, 165, "0");
  EXPECT_EQ(At(201, 170), TGraph::Background);
  EXPECT_EQ(At(300, 170), TGraph::Surviving);
}

TEST_F(ChartRaster, RunColourIsDecidedByTheLastValue) {
  const std::array<std::int32_t, 11> diesAtTheEnd{100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 0};
  const std::array<std::int32_t, 11> survives{100, 50, 40, 30, 20, 10, 9, 8, 7, 6, 1};
  graph.DrawSeries(bitmap.Canvas(), diesAtTheEnd);
  EXPECT_EQ(At(80, 40), TGraph::Extinct);    // start of the first segment
  EXPECT_EQ(At(638, 157), TGraph::Extinct);  // start of the last
  graph.DrawSeries(bitmap.Canvas(), survives);
  EXPECT_EQ(At(80, 40), TGraph::Surviving) << "the later run is drawn over the earlier";
  EXPECT_EQ(At(638, 157), TGraph::Extinct) << "runs accumulate";
  EXPECT_EQ(At(700, 300), TGraph::Grid) << "the end point of the last segment is not coloured";

  graph.DrawAxes(bitmap.Canvas());
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 720; ++x)
      ASSERT_TRUE(At(x, y) != TGraph::Extinct && At(x, y) != TGraph::Surviving) << "DrawAxes clears the runs";
}

}  // namespace
