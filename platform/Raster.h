#pragma once
// An off-screen raster of opaque RGB pixels with a canvas that draws on it,
// without any toolkit, so every front end draws the chart's lines alike.
//
// The canvas fills, lines and copies by writing pixels directly, so a line
// colours exactly the points of its Bresenham walk. A raster renders no text
// itself: TextOut hands each text to the raster's text handler, which draws it
// with whatever fonts its front end has (or keeps it to be drawn on screen).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Canvas.h"

// One TextOut: the text, its top-left corner, its colour and height, and the
// colour of the opaque box behind it.
struct TTextOut {
  int X = 0;
  int Y = 0;
  std::string Text;
  TColor Font;
  int FontPixels = 0;
  TColor Box;
};

class TRaster {
 public:
  // Draws `text` onto the raster's pixels, or notes it; the pixels may change.
  using TTextHandler = std::function<void(TRaster& raster, const TTextOut& text)>;

  TRaster();
  ~TRaster();
  TRaster(const TRaster&) = delete;
  TRaster& operator=(const TRaster&) = delete;

  // A new size starts all white.
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  TCanvas& Canvas();
  void SetTextHandler(TTextHandler handler) { FTextHandler = std::move(handler); }

  TColor Pixel(int x, int y) const;
  // Each pixel as 0xFFRRGGBB, row after row: the layout of a 32-bit RGB image.
  const std::uint32_t* Bits() const { return FPixels.data(); }
  // The same words for a text handler to draw into.
  std::uint32_t* Bits() { return FPixels.data(); }
  // The pixels as the bytes red, green, blue, alpha (255), row after row, as
  // browsers take image data. REQUIRES: out holds 4 * Width() * Height() bytes.
  void CopyRgba(std::span<std::uint8_t> out) const;

  static constexpr std::uint32_t Word(TColor c) {
    return 0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
  }

 private:
  friend class TRasterCanvas;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint32_t> FPixels;
  TTextHandler FTextHandler;
  std::unique_ptr<class TRasterCanvas> FCanvas;
};

// A raster that keeps the texts drawn on it, in order, rather than rendering
// them: for a front end that draws them with fonts of its own (the page), and
// for comparing charts whatever the fonts.
class TTextKeepingRaster : public TRaster {
 public:
  TTextKeepingRaster() {
    SetTextHandler([this](TRaster&, const TTextOut& text) { FTexts.push_back(text); });
  }
  const std::vector<TTextOut>& Texts() const { return FTexts; }
  void ClearTexts() { FTexts.clear(); }

 private:
  std::vector<TTextOut> FTexts;
};
