#include "platform/Bitmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <mutex>

#include "platform/Fonts.h"

namespace {

// The raster's own pixels, seen as an image for as long as it is not resized.
QImage ImageOver(TRaster& raster) {
  return QImage(reinterpret_cast<uchar*>(raster.Bits()), raster.Width(), raster.Height(),
                static_cast<qsizetype>(raster.Width()) * 4, QImage::Format_RGB32);
}

// Texts are rendered one at a time: vanterra-batch draws charts on several
// threads, and the font configuration below Qt's text engine sets itself up
// lazily without guarding that against a second thread.
std::mutex TextRendering;

void RenderText(TRaster& raster, const TTextOut& t) {
  const std::lock_guard<std::mutex> one(TextRendering);
  const QString s = QString::fromStdString(t.Text);
  const QFont font = InterfaceFont(t.FontPixels);
  const QFontMetrics metrics(font);
  QImage image = ImageOver(raster);
  QPainter painter(&image);
  painter.fillRect(QRect(t.X, t.Y, metrics.horizontalAdvance(s), metrics.height()),
                   QColor(t.Box.Red, t.Box.Green, t.Box.Blue));
  painter.setFont(font);
  painter.setPen(QColor(t.Font.Red, t.Font.Green, t.Font.Blue));
  painter.drawText(t.X, t.Y + metrics.ascent(), s);
}

}  // namespace

TBitmap::TBitmap() { SetTextHandler(RenderText); }

QImage TBitmap::Image() const {
  const QImage view(reinterpret_cast<const uchar*>(Bits()), Width(), Height(), static_cast<qsizetype>(Width()) * 4,
                    QImage::Format_RGB32);
  return view.copy();
}
