#pragma once
// A canvas that writes what is drawn on it as SVG, so that a picture drawn by
// the chart code prints as vectors with the raster's geometry: the raster's
// pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1), a rectangle
// covers the same squares as FillRect colours, and a line runs, one unit
// wide, between the centres of the pixels the raster's walk starts and ends
// at. No toolkit and no fonts are needed, so every front end writes the same
// SVG (the page in WebAssembly too).
//
// Texts are SVG text in the fonts TextFonts names, laid out by whatever reads
// the SVG. Their opaque boxes are sized from the characters, as no fonts are
// known here: a character outside ASCII one em wide, one in it BoxEmsAscii.
// Lines of one colour drawn one after another become one path.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"

class TSvgCanvas final : public TCanvas {
 public:
  // The fonts a text asks for, in order, as a CSS font-family: the window's
  // Gothic face, its free stand-in, then any sans-serif face.
  static constexpr std::string_view TextFonts =
      "'ＭＳ Ｐゴシック','MS PGothic','IPAPGothic','IPA Pゴシック',sans-serif";
  static constexpr double BoxEmsAscii = 0.6;

  // A picture of width x height pixels, all white.
  TSvgCanvas(int width, int height);

  void SetBrushColor(TColor color) override { FBrush = color; }
  void FillRect(int left, int top, int right, int bottom) override;
  void SetPenColor(TColor color) override { FPen = color; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetFontColor(TColor color) override { FFontColor = color; }
  void SetFontSize(int points) override { FFontPixels = PointsToPixels(points); }
  void TextOut(int x, int y, std::string_view text) override;
  // Each row of the source as rectangles, one a run of pixels of one colour.
  void Draw(int x, int y, const TRaster& source) override;

  // One line drawn, as LineTo was called.
  struct TSegment {
    TColor Pen;
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    friend bool operator==(const TSegment&, const TSegment&) = default;
  };
  const std::vector<TSegment>& Segments() const { return FSegments; }

  // The whole picture: an <svg> element of width x height CSS pixels, with
  // `title` (where given) as its accessible name.
  std::string Svg(std::string_view title = {}) const;

 private:
  void EndPath();

  int FWidth;
  int FHeight;
  TColor FBrush{255, 255, 255};
  TColor FPen{};
  TColor FFontColor{};
  int FFontPixels = PointsToPixels(9);
  int FPenX = 0;
  int FPenY = 0;
  std::vector<TSegment> FSegments;
  std::string FBody;
  // The path being drawn in FPathColor, and where its last line ended.
  std::string FPath;
  TColor FPathColor{};
  int FPathX = 0;
  int FPathY = 0;
};

// Text for XML character data and attribute values: &, <, > and " escaped.
std::string XmlEscaped(std::string_view text);
