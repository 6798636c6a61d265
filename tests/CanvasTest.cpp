#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Fonts.h"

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

INSTANTIATE_TEST_SUITE_P(
    Walks, Lines,
    ::testing::Values(LineCase{1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
                      LineCase{5, 1, 1, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
                      LineCase{2, 4, 2, 1, {{2, 2}, {2, 3}, {2, 4}}},
                      LineCase{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},  // ties step diagonally
                      LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
                      LineCase{3, 3, 3, 3, {}},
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
