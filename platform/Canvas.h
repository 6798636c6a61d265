#pragma once
// The drawing surface the chart is drawn on: exactly the operations it needs.
//
// Coordinates are pixels, x to the right and y downward from the top-left
// corner. Brush, pen and font are state that stays chosen until changed; the
// pen position is moved by MoveTo and LineTo. Drawing outside the surface is
// clipped, never an error.

#include <cstdint>
#include <string_view>

struct TColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const TColor&, const TColor&) = default;
};

class TRaster;

// Pixels for a size in points at 96 pixels per inch, rounded.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // A solid brush of this colour, for FillRect and the boxes behind texts.
  virtual void SetBrushColor(TColor color) = 0;
  // Fills columns left .. right - 1 of rows top .. bottom - 1.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;

  // A solid pen one pixel wide, of this colour.
  virtual void SetPenColor(TColor color) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line from the pen position to (x, y): the start point is coloured, the
  // end point is not, so joined segments colour every point once.
  virtual void LineTo(int x, int y) = 0;

  virtual void SetFontColor(TColor color) = 0;
  // Points at 96 pixels per inch whatever the screen: 18 points are 24 pixels.
  virtual void SetFontSize(int points) = 0;
  // UTF-8 text with its top-left corner at (x, y), on an opaque box of the
  // brush colour that covers the text's cell.
  virtual void TextOut(int x, int y, std::string_view text) = 0;

  // Copies the whole of `source` with its top-left corner at (x, y).
  virtual void Draw(int x, int y, const TRaster& source) = 0;
};
