#include "platform/Bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/Fonts.h"

namespace {

QRgb ToRgb(TColor c) { return qRgb(c.Red, c.Green, c.Blue); }

// Draws straight onto the pixels of a 32-bit image; only text goes through QPainter.
//
// A line that repeats one already drawn since the raster last changed in any
// other way, all in the same colour, is skipped: every point it would colour
// has that colour still. Charts of many similar runs repeat most of their lines.
class TRasterCanvas final : public TCanvas {
 public:
  explicit TRasterCanvas(QImage& image) : FImage(image), FDrawnLines(DrawnLineSlots) {}

  // Forgets the lines drawn: the pixels have changed otherwise.
  void Changed() {
    if (++FGeneration == 0) {  // the generations wrapped: old entries could match again
      std::fill(FDrawnLines.begin(), FDrawnLines.end(), 0);
      FGeneration = 1;
    }
  }

  void SetBrushColor(TColor color) override { FBrush = ToRgb(color); }

  void FillRect(int left, int top, int right, int bottom) override {
    Changed();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, FImage.width());
    bottom = std::min(bottom, FImage.height());
    for (int y = top; y < bottom; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(FImage.scanLine(y));
      std::fill(row + left, row + std::max(left, right), FBrush);
    }
  }

  void SetPenColor(TColor color) override { FPen = ToRgb(color); }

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

  void SetFontColor(TColor color) override { FFontColor = ToRgb(color); }
  void SetFontSize(int points) override { FFontPixels = PointsToPixels(points); }

  void TextOut(int x, int y, std::string_view text) override {
    Changed();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = InterfaceFont(FFontPixels);
    const QFontMetrics metrics(font);
    QPainter painter(&FImage);
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), QColor(FBrush));
    painter.setFont(font);
    painter.setPen(QColor(FFontColor));
    painter.drawText(x, y + metrics.ascent(), s);
  }

  void Draw(int x, int y, const TBitmap& source) override {
    Changed();
    const QImage& from = source.Image();
    const int left = std::max(x, 0);
    const int right = std::min(x + from.width(), FImage.width());
    for (int row = std::max(y, 0); row < std::min(y + from.height(), FImage.height()); ++row) {
      const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(row - y));
      QRgb* out = reinterpret_cast<QRgb*>(FImage.scanLine(row));
      if (left < right) std::copy(in + (left - x), in + (right - x), out + left);
    }
  }

 private:
  // A slot holds one line's ends, 12 bits a coordinate, under the generation
  // it was drawn in, in the top 16 bits.
  static constexpr std::size_t DrawnLineSlots = std::size_t{1} << 15;
  static constexpr int CoordinateLimit = 1 << 12;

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
    return x >= 0 && x < FImage.width() && y >= 0 && y < FImage.height();
  }

  // Bresenham's walk from the pen position to (x, y), stopping before the end
  // point, testing every point against the raster's edges. It is worked in 64
  // bits, so that ends anywhere in the 32-bit range cannot overflow it, and a
  // line whose box misses the raster is not walked at all.
  void WalkClipped(int x, int y) {
    if (std::max(FPenX, x) < 0 || std::min(FPenX, x) >= FImage.width() || std::max(FPenY, y) < 0 ||
        std::min(FPenY, y) >= FImage.height())
      return;
    const std::int64_t dx = std::abs(std::int64_t{x} - FPenX);
    const std::int64_t dy = -std::abs(std::int64_t{y} - FPenY);
    const int sx = FPenX < x ? 1 : -1;
    const int sy = FPenY < y ? 1 : -1;
    std::int64_t px = FPenX;
    std::int64_t py = FPenY;
    std::int64_t err = dx + dy;
    while (px != x || py != y) {
      if (Contains(px, py)) FImage.setPixel(static_cast<int>(px), static_cast<int>(py), FPen);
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
  // a branch: which way a sloped line goes next is as good as random.
  void WalkInside(int x, int y) {
    const int dx = std::abs(x - FPenX);
    const int dy = -std::abs(y - FPenY);
    const qsizetype stride = FImage.bytesPerLine() / qsizetype{sizeof(QRgb)};
    const qsizetype stepX = FPenX < x ? 1 : -1;
    const qsizetype stepY = FPenY < y ? stride : -stride;
    const bool alongX = dx >= -dy;
    const qsizetype along = alongX ? stepX : stepY;
    const qsizetype across = alongX ? stepY : stepX;
    QRgb* const bits = reinterpret_cast<QRgb*>(FImage.bits());
    qsizetype pixel = FPenY * stride + FPenX;
    int err = dx + dy;
    for (int steps = alongX ? dx : -dy; steps > 0; --steps) {
      bits[pixel] = FPen;
      const int e2 = 2 * err;
      const bool goesAcross = alongX ? e2 <= dx : e2 >= dy;
      err += alongX ? dy : dx;
      err += goesAcross ? (alongX ? dx : dy) : 0;
      pixel += along + (goesAcross ? across : 0);
    }
  }

  QImage& FImage;
  QRgb FBrush = qRgb(255, 255, 255);
  QRgb FPen = qRgb(0, 0, 0);
  QRgb FFontColor = qRgb(0, 0, 0);
  int FFontPixels = PointsToPixels(9);
  int FPenX = 0;
  int FPenY = 0;
  std::vector<std::uint64_t> FDrawnLines;
  std::uint16_t FGeneration = 1;
  QRgb FDrawnColor = 0;
};

}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TRasterCanvas>(FImage)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  FImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  FImage.fill(Qt::white);
  static_cast<TRasterCanvas&>(*FCanvas).Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  const QRgb rgb = FImage.pixel(x, y);
  return TColor{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                static_cast<std::uint8_t>(qBlue(rgb))};
}
