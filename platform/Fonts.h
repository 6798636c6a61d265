#pragma once
// The interface font: "ＭＳ Ｐゴシック", and IPA P Gothic where that face is
// missing, so Japanese texts render as glyphs on every system.

#include <QFont>

#include "platform/Canvas.h"  // PointsToPixels

QFont InterfaceFont(int pixelSize);
