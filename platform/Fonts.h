#pragma once
// The interface font: "ＭＳ Ｐゴシック", and IPA P Gothic where that face is
// missing, so Japanese texts render as glyphs on every system.

#include <QFont>

QFont InterfaceFont(int pixelSize);

// Pixels for a size in points at 96 pixels per inch, rounded.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }
