#pragma once
// The chart raster of the Qt front ends: a raster whose texts Qt renders in
// the font "ＭＳ Ｐゴシック", or IPA P Gothic where that face is missing.
// REQUIRES: a QGuiApplication exists before the first TextOut.

#include <QImage>

#include "platform/Raster.h"

class TBitmap : public TRaster {
 public:
  TBitmap();

  // A copy of the pixels as they are now, as a 32-bit RGB image.
  QImage Image() const;
};
