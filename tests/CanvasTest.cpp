#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Fonts.h"
#include "platform/Raster.h"

namespace {

constexpr TColor White{255, 255, 255};
constexpr TColor Black{0, 0, 0};
constexpr TColor Red{255, 0, 0};

using Points = std::vector<std::pair<int, int>>;

Points PixelsOf(const TBitmap& bitmap, TColor color) {
  Points points;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) == color) points.emplace_back(x, y);
  return points;
}

class RasterCanvas : public ::testing::Test {
 protected:
  TBitmap bitmap;
  void SetUp() override {
    bitmap.SetSize(8, 6);
    bitmap.Canvas().SetBrushColor(White);
    bitmap.Canvas().FillRect(0, 0, 8, 6);
    bitmap.Canvas().SetPenColor(Red);
  }
  Points Line(int x0, int y0, int x1, int y1) {
    bitmap.Canvas().MoveTo(x0, y0);
    bitmap.Canvas().LineTo(x1, y1);
    return PixelsOf(bitmap, Red);
  }
};

TEST_F(RasterCanvas, FillRectLeavesRightColumnAndBottomRow) {
  bitmap.Canvas().SetBrushColor(Black);
  bitmap.Canvas().FillRect(1, 2, 3, 4);
  EXPECT_EQ(PixelsOf(bitmap, Black), (Points{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
}

TEST_F(RasterCanvas, FillRectIsClippedToTheRaster) {
  bitmap.Canvas().SetBrushColor(Black);
  bitmap.Canvas().FillRect(-5, 4, 100, 100);
  bitmap.Canvas().FillRect(6, 0, 2, 3);  // right of left: nothing
  EXPECT_EQ(PixelsOf(bitmap, Black).size(), 16u);
}

struct LineCase {
  int x0, y0, x1, y1;
  Points pixels;
};

class Lines : public RasterCanvas, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Lines, ColourTheStartPointButNotTheEndPoint) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Walks, Lines,
                         ::testing::Values(LineCase{1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
                                           LineCase{5, 1, 1, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
                                           LineCase{2, 4, 2, 1, {{2, 2}, {2, 3}, {2, 4}}},
                                           LineCase{
                                               0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // ties step diagonally
                                           LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}}, LineCase{3, 3, 3, 3, {}},
                                           // Clipped, not wrapped onto the next row.
                                           LineCase{6, 5, 10, 5, {{6, 5}, {7, 5}}}));

TEST_F(RasterCanvas, JoinedSegmentsColourEveryPointOnce) {
  bitmap.Canvas().MoveTo(0, 5);
  bitmap.Canvas().LineTo(3, 2);
  bitmap.Canvas().LineTo(7, 2);
  EXPECT_EQ(PixelsOf(bitmap, Red), (Points{{3, 2}, {4, 2}, {5, 2}, {6, 2}, {2, 3}, {1, 4}, {0, 5}}));
}

TEST_F(RasterCanvas, DrawCopiesAnotherRasterAtAPointClipped) {
  TBitmap small;
  small.SetSize(3, 2);
  small.Canvas().SetBrushColor(Black);
  small.Canvas().FillRect(0, 0, 3, 2);
  bitmap.Canvas().Draw(6, 5, small);
  EXPECT_EQ(PixelsOf(bitmap, Black), (Points{{6, 5}, {7, 5}}));
  bitmap.Canvas().Draw(-2, -1, small);
  EXPECT_EQ(PixelsOf(bitmap, Black), (Points{{0, 0}, {6, 5}, {7, 5}}));
}

// As browsers take image data, whatever a text handler left in the top
// byte; a width of 7 leaves pixels over from every group of four.
TEST(RasterRgba, EveryPixelAsRedGreenBlueAndAnOpaqueAlpha) {
  TRaster raster;
  raster.SetSize(7, 3);
  std::vector<std::uint8_t> expected;
  for (std::uint32_t i = 0; i < 21; ++i) {
    const std::uint32_t red = 11 * i, green = 255 - 7 * i, blue = 3 * i + 1;
    raster.Bits()[i] = (i % 3 == 0 ? 0u : 0x80000000u) | red << 16 | green << 8 | blue;
    expected.insert(expected.end(), {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                     static_cast<std::uint8_t>(blue), 255});
  }
  std::vector<std::uint8_t> rgba(expected.size());
  raster.CopyRgba(rgba);
  EXPECT_EQ(rgba, expected);
}

TEST(RasterText, SitsOnAnOpaqueBoxOfTheBrushColour) {
  TBitmap bitmap;
  bitmap.SetSize(200, 60);
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetBrushColor(Black);
  canvas.FillRect(0, 0, 200, 60);
  canvas.SetBrushColor(White);
  canvas.SetFontColor(TColor{0, 0, 102});
  canvas.SetFontSize(18);
  canvas.TextOut(10, 10, "生残個体数(%)");

  const QFontMetrics metrics(InterfaceFont(24));
  const int right = 10 + metrics.horizontalAdvance(QStringLiteral("生残個体数(%)"));
  const int bottom = 10 + metrics.height();
  int ink = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool inBox = x >= 10 && x < right && y >= 10 && y < bottom;
      const TColor p = bitmap.Pixel(x, y);
      if (!inBox) {
        ASSERT_EQ(p, Black) << x << "," << y << " lies outside the text's cell";
      } else {
        ASSERT_NE(p, Black) << x << "," << y << ": the box hides what was beneath";
        if (p != White) ++ink;
      }
    }
  }
  EXPECT_GT(ink, 150) << "the glyphs must be drawn";
}

TEST(InterfaceFont, IsAJapaneseGothicFace) {
  const QFontInfo info(InterfaceFont(24));
  EXPECT_TRUE(info.family() == QStringLiteral("ＭＳ Ｐゴシック") || info.family() == QStringLiteral("IPAPGothic") ||
              info.family() == QStringLiteral("IPA Pゴシック"))
      << info.family().toStdString();
  EXPECT_EQ(info.pixelSize(), 24);
}

}  // namespace

namespace {

// The plain walk, point by point, for comparison with the raster's.
Points PlainWalk(int x0, int y0, int x1, int y1, int width, int height) {
  Points points;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (x0 >= 0 && x0 < width && y0 >= 0 && y0 < height) points.emplace_back(x0, y0);
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  std::sort(points.begin(), points.end(),
            [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
  return points;
}

TEST(RasterLines, EveryLineColoursThePointsOfThePlainWalk) {
  std::mt19937 random(3);
  TBitmap bitmap;
  bitmap.SetSize(40, 30);
  for (int n = 0; n < 3000; ++n) {
    bitmap.Canvas().SetBrushColor(White);
    bitmap.Canvas().FillRect(0, 0, 40, 30);
    bitmap.Canvas().SetPenColor(Red);
    // Mostly on the raster, some across its edges.
    const int margin = n % 3 == 0 ? 15 : 0;
    auto coordinate = [&](int size) { return static_cast<int>(random() % (size + 2 * margin)) - margin; };
    const int x0 = coordinate(40), y0 = coordinate(30), x1 = coordinate(40), y1 = coordinate(30);
    bitmap.Canvas().MoveTo(x0, y0);
    bitmap.Canvas().LineTo(x1, y1);
    ASSERT_EQ(PixelsOf(bitmap, Red), PlainWalk(x0, y0, x1, y1, 40, 30)) << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
}

// Ends anywhere in the 32-bit range: only the points on the raster are
// coloured, with no overflow and no walk along the far parts.
TEST(RasterLines, FarOutsideTheRasterColourOnlyWhatCrossesIt) {
  constexpr int Min = -2147483647 - 1;
  constexpr int Max = 2147483647;
  struct TFar {
    int X0, Y0, X1, Y1;
    Points Expected;
  };
  const std::vector<TFar> cases{
      {Min, Min, Max, Min, {}},
      {Min, Max, Max, Max, {}},
      {Max, Min, Max, Max, {}},
      {Min, 3, -1, 3, {}},
      {-1000000, 2, 1000000, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {4, -1000000, 4, 1000000, {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {-1000000, -1000000, 1000000, 1000000, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
  };
  for (const TFar& c : cases) {
    TBitmap bitmap;
    bitmap.SetSize(8, 6);
    bitmap.Canvas().SetPenColor(Red);
    bitmap.Canvas().MoveTo(c.X0, c.Y0);
    bitmap.Canvas().LineTo(c.X1, c.Y1);
    EXPECT_EQ(PixelsOf(bitmap, Red), c.Expected) << c.X0 << "," << c.Y0 << " to " << c.X1 << "," << c.Y1;
  }
}

}  // namespace

namespace {

constexpr TColor Blue{0, 0, 255};

// A line repeated after the raster changed must be drawn again.
class RepeatedLine : public RasterCanvas {
 protected:
  void RedLine() {
    bitmap.Canvas().SetPenColor(Red);
    bitmap.Canvas().MoveTo(0, 0);
    bitmap.Canvas().LineTo(7, 5);
  }
  const std::size_t length = 7;
};

TEST_F(RepeatedLine, AfterALineOfAnotherColourOverIt) {
  RedLine();
  bitmap.Canvas().SetPenColor(Blue);
  bitmap.Canvas().MoveTo(0, 0);
  bitmap.Canvas().LineTo(7, 5);
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red).size(), length);
  EXPECT_TRUE(PixelsOf(bitmap, Blue).empty());
}

TEST_F(RepeatedLine, AfterAFillOrATextOverIt) {
  RedLine();
  bitmap.Canvas().SetBrushColor(White);
  bitmap.Canvas().FillRect(0, 0, 8, 6);
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red).size(), length);
  bitmap.Canvas().TextOut(0, 0, "■");
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red).size(), length);
}

TEST_F(RepeatedLine, AfterTheRasterIsResized) {
  RedLine();
  bitmap.SetSize(8, 6);
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red).size(), length);
}

// The cache tells generations apart by 16 bits; after 65,536 changes a line
// drawn before them must not pass for one drawn since.
TEST_F(RepeatedLine, AfterTheGenerationsWrapAround) {
  RedLine();
  bitmap.Canvas().SetBrushColor(White);
  for (int change = 0; change < 65536; ++change) bitmap.Canvas().FillRect(0, 0, change == 0 ? 8 : 0, 6);
  ASSERT_TRUE(PixelsOf(bitmap, Red).empty());
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red).size(), length);
}

TEST_F(RepeatedLine, InTheSameColourChangesNothing) {
  RedLine();
  bitmap.Canvas().MoveTo(7, 0);
  bitmap.Canvas().LineTo(0, 5);
  const Points before = PixelsOf(bitmap, Red);
  RedLine();
  EXPECT_EQ(PixelsOf(bitmap, Red), before);
}

}  // namespace
