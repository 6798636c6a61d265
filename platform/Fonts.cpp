#include "platform/Fonts.h"

#include <QStringList>

QFont InterfaceFont(int pixelSize) {
  QFont font;
  font.setFamilies(
      QStringList{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}
