#include "platform/Bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/Fonts.h"

namespace {

QRgb ToRgb(TColor c) { return qRgb(c.Red, c.Green, c.Blue); }

// Draws straight onto the pixels of a 32-bit image; only text goes through QPainter.
class TRasterCanvas final : public TCanvas {
public:
  explicit TRasterCanvas(QImage& image) : FImage(image) {}

  void SetBrushColor(TColor color) override { FBrush = ToRgb(color); }

  void FillRect(int left, int top, int right, int bottom) override {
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
    // Bresenham's walk from the pen position, stopping before the end point.
    const int width = FImage.width();
    const int height = FImage.height();
    QRgb* const bits = reinterpret_cast<QRgb*>(FImage.bits());
    const qsizetype stride = FImage.bytesPerLine() / qsizetype{sizeof(QRgb)};
    int px = FPenX;
    int py = FPenY;
    const int dx = std::abs(x - px);
    const int dy = -std::abs(y - py);
    const int sx = px < x ? 1 : -1;
    const int sy = py < y ? 1 : -1;
    int err = dx + dy;
    while (px != x || py != y) {
      if (px >= 0 && px < width && py >= 0 && py < height) bits[py * stride + px] = FPen;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        px += sx;
      }
      if (e2 <= dx) {
        err += dx;
        py += sy;
      }
    }
    FPenX = x;
    FPenY = y;
  }

  void SetFontColor(TColor color) override { FFontColor = ToRgb(color); }
  void SetFontSize(int points) override { FFontPixels = PointsToPixels(points); }

  void TextOut(int x, int y, std::string_view text) override {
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
  QImage& FImage;
  QRgb FBrush = qRgb(255, 255, 255);
  QRgb FPen = qRgb(0, 0, 0);
  QRgb FFontColor = qRgb(0, 0, 0);
  int FFontPixels = PointsToPixels(9);
  int FPenX = 0;
  int FPenY = 0;
};

}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TRasterCanvas>(FImage)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  FImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  FImage.fill(Qt::white);
}

TColor TBitmap::Pixel(int x, int y) const {
  const QRgb rgb = FImage.pixel(x, y);
  return TColor{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                static_cast<std::uint8_t>(qBlue(rgb))};
}
