#include "platform/Raster.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

// Draws straight onto the raster's pixels.
//
// A line that repeats one already drawn since the raster last changed in any
// other way, all in the same colour, is skipped: every point it would colour
// has that colour still. Charts of many similar runs repeat most of their lines.
class TRasterCanvas final : public TCanvas {
 public:
  explicit TRasterCanvas(TRaster& raster) : FRaster(raster), FDrawnLines(DrawnLineSlots) {}

  // Forgets the lines drawn: the pixels have changed otherwise.
  void Changed() {
    if (++FGeneration == 0) {  // the generations wrapped: old entries could match again
      std::fill(FDrawnLines.begin(), FDrawnLines.end(), 0);
      FGeneration = 1;
    }
  }

  void SetBrushColor(TColor color) override { FBrush = color; }

  void FillRect(int left, int top, int right, int bottom) override {
    Changed();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, FRaster.FWidth);
    bottom = std::min(bottom, FRaster.FHeight);
    const std::uint32_t word = TRaster::Word(FBrush);
    for (int y = top; y < bottom; ++y) {
      std::uint32_t* row = Row(y);
      std::fill(row + left, row + std::max(left, right), word);
    }
  }

  void SetPenColor(TColor color) override { FPen = TRaster::Word(color); }

  void MoveTo(int x, int y) override {
    FPenX = x;
    FPenY = y;
  }

  void LineTo(int x, int y) override {
    if (AlreadyDrawn(x, y))
      ;
    else if (Contains(FPenX, FPenY) && Contains(x, y))
      WalkInside(x, y);
    else
      WalkClipped(x, y);
    FPenX = x;
    FPenY = y;
  }

  void SetFontColor(TColor color) override { FFontColor = color; }
  void SetFontSize(int points) override { FFontPixels = PointsToPixels(points); }

  void TextOut(int x, int y, std::string_view text) override {
    Changed();
    if (FRaster.FTextHandler)
      FRaster.FTextHandler(FRaster, TTextOut{x, y, std::string(text), FFontColor, FFontPixels, FBrush});
  }

  void Draw(int x, int y, const TRaster& source) override {
    Changed();
    const int left = std::max(x, 0);
    const int right = std::min(x + source.FWidth, FRaster.FWidth);
    for (int row = std::max(y, 0); row < std::min(y + source.FHeight, FRaster.FHeight); ++row) {
      const std::uint32_t* in = source.FPixels.data() + std::size_t(row - y) * std::size_t(source.FWidth);
      if (left < right) std::copy(in + (left - x), in + (right - x), Row(row) + left);
    }
  }

 private:
  // A slot holds one line's ends, 12 bits a coordinate, under the generation
  // it was drawn in, in the top 16 bits.
  static constexpr std::size_t DrawnLineSlots = std::size_t{1} << 15;
  static constexpr int CoordinateLimit = 1 << 12;

  std::uint32_t* Row(int y) { return FRaster.FPixels.data() + std::size_t(y) * std::size_t(FRaster.FWidth); }

  // Whether the line from the pen position to (x, y) was drawn in the pen's
  // colour since the last change; if not, notes it as drawn now. The slots
  // hold the last lines that hashed to them, so a miss only costs the drawing.
  bool AlreadyDrawn(int x, int y) {
    if (FPen != FDrawnColor) {
      Changed();
      FDrawnColor = FPen;
    }
    const auto fits = [](int v) { return v >= 0 && v < CoordinateLimit; };
    if (!fits(FPenX) || !fits(FPenY) || !fits(x) || !fits(y)) return false;
    const std::uint64_t ends = static_cast<std::uint64_t>(FPenX) << 36 | static_cast<std::uint64_t>(FPenY) << 24 |
                               static_cast<std::uint64_t>(x) << 12 | static_cast<std::uint64_t>(y);
    const std::uint64_t entry = std::uint64_t{FGeneration} << 48 | ends;
    // Two slots a line, so that lines drawn often are not pushed out by one
    // drawn once: a new line takes the slot of the line seen longer ago.
    std::uint64_t* const pair = &FDrawnLines[(ends * 0x9E3779B97F4A7C15u) >> 40 & (DrawnLineSlots - 2)];
    if (pair[0] == entry) return true;
    if (pair[1] == entry) {
      std::swap(pair[0], pair[1]);
      return true;
    }
    pair[1] = pair[0];
    pair[0] = entry;
    return false;
  }

  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && x < FRaster.FWidth && y >= 0 && y < FRaster.FHeight;
  }

  // Bresenham's walk from the pen position to (x, y), stopping before the end
  // point, testing every point against the raster's edges. It is worked in 64
  // bits, so that ends anywhere in the 32-bit range cannot overflow it, and a
  // line whose box misses the raster is not walked at all.
  void WalkClipped(int x, int y) {
    if (std::max(FPenX, x) < 0 || std::min(FPenX, x) >= FRaster.FWidth || std::max(FPenY, y) < 0 ||
        std::min(FPenY, y) >= FRaster.FHeight)
      return;
    const std::int64_t dx = std::abs(std::int64_t{x} - FPenX);
    const std::int64_t dy = -std::abs(std::int64_t{y} - FPenY);
    const int sx = FPenX < x ? 1 : -1;
    const int sy = FPenY < y ? 1 : -1;
    std::int64_t px = FPenX;
    std::int64_t py = FPenY;
    std::int64_t err = dx + dy;
    while (px != x || py != y) {
      if (Contains(px, py)) Row(static_cast<int>(py))[px] = FPen;
      const std::int64_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        px += sx;
      }
      if (e2 <= dx) {
        err += dx;
        py += sy;
      }
    }
  }

  // The same walk for a line wholly on the raster. It takes a step along the
  // longer axis every time, so only the step across is decided, and without
  // a branch: which way a sloped line goes next is as good as random. Before
  // step k, with n of the steps so far across, d is 2 * longer * (n + 1) -
  // 2 * shorter * (k + 1) - longer: the plain walk steps across just where
  // that is not above 0 (it is its 2 * err against the longer extent, put
  // the same way whichever axis is the longer), and d moves on by a sum a
  // step, so a step is decided by one comparison.
  void WalkInside(int x, int y) {
    const int dx = std::abs(x - FPenX);
    const int dy = std::abs(y - FPenY);
    const std::ptrdiff_t stride = FRaster.FWidth;
    const std::ptrdiff_t stepX = FPenX < x ? 1 : -1;
    const std::ptrdiff_t stepY = FPenY < y ? stride : -stride;
    const bool alongX = dx >= dy;
    const std::ptrdiff_t along = alongX ? stepX : stepY;
    const std::ptrdiff_t across = alongX ? stepY : stepX;
    const int longer = alongX ? dx : dy;
    const int shorter = alongX ? dy : dx;
    std::uint32_t* const bits = FRaster.FPixels.data();
    const std::uint32_t pen = FPen;
    std::ptrdiff_t pixel = FPenY * stride + FPenX;
    int d = longer - 2 * shorter;
    for (int steps = longer; steps > 0; --steps) {
      bits[pixel] = pen;
      const bool goesAcross = d <= 0;
      pixel += along + (goesAcross ? across : 0);
      d += (goesAcross ? 2 * longer : 0) - 2 * shorter;
    }
  }

  TRaster& FRaster;
  TColor FBrush{255, 255, 255};
  std::uint32_t FPen = TRaster::Word(TColor{});
  TColor FFontColor{};
  int FFontPixels = PointsToPixels(9);
  int FPenX = 0;
  int FPenY = 0;
  std::vector<std::uint64_t> FDrawnLines;
  std::uint16_t FGeneration = 1;
  std::uint32_t FDrawnColor = 0;
};

TRaster::TRaster() : FCanvas(std::make_unique<TRasterCanvas>(*this)) {}

TRaster::~TRaster() = default;

TCanvas& TRaster::Canvas() { return *FCanvas; }

void TRaster::SetSize(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixels.assign(std::size_t(FWidth) * std::size_t(FHeight), Word(TColor{255, 255, 255}));
  FCanvas->Changed();
}

TColor TRaster::Pixel(int x, int y) const {
  assert(x >= 0 && x < FWidth && y >= 0 && y < FHeight);
  const std::uint32_t w = FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
  return TColor{static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
}

void TRaster::CopyRgba(std::span<std::uint8_t> out) const {
  assert(out.size() >= 4 * FPixels.size());
  std::uint8_t* p = out.data();
  std::size_t i = 0;
#ifdef __wasm_simd128__
  // The browser page copies the chart whenever it shows it, often while the
  // browser still runs this code unoptimised: four pixels take one shuffle
  // of their bytes (blue, green, red, alpha in memory to red, green, blue,
  // alpha) there, where the loop below takes a dozen operations.
  const v128_t alpha = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000u));
  for (; i + 4 <= FPixels.size(); i += 4, p += 16) {
    const v128_t words = wasm_v128_load(FPixels.data() + i);
    wasm_v128_store(
        p, wasm_v128_or(wasm_i8x16_shuffle(words, words, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), alpha));
  }
#endif
  for (; i < FPixels.size(); ++i) {
    const std::uint32_t w = FPixels[i];
    *p++ = static_cast<std::uint8_t>(w >> 16);
    *p++ = static_cast<std::uint8_t>(w >> 8);
    *p++ = static_cast<std::uint8_t>(w);
    *p++ = 255;
  }
}
