#pragma once
// An off-screen raster of RGB pixels with a canvas that draws on it.
//
// The canvas fills, lines and copies by writing pixels directly, so a line
// colours exactly the points of its Bresenham walk; texts are rendered by Qt
// in the font "ＭＳ Ｐゴシック", or IPA P Gothic where that face is missing.
// REQUIRES: a QGuiApplication exists before the first TextOut.

#include <QImage>
#include <memory>

#include "platform/Canvas.h"

class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // A new size starts all white.
  void SetSize(int width, int height);
  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }

  TCanvas& Canvas() { return *FCanvas; }
  const QImage& Image() const { return FImage; }
  TColor Pixel(int x, int y) const;

 private:
  QImage FImage;
  std::unique_ptr<TCanvas> FCanvas;
};
