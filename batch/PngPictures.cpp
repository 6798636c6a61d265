#include "batch/PngPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "batch/OutputFile.h"
#include "platform/Bitmap.h"

std::unique_ptr<QGuiApplication> PictureApplication() {
  static int argc = 1;
  static char name[] = "vanterra-batch";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's remarks about the desktop session are no business of a command-line tool.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
          std::fprintf(stderr, "%s\n", qPrintable(m));
      });
  auto application = std::make_unique<QGuiApplication>(argc, argv);
  qInstallMessageHandler(previous);
  return application;
}

void TPngPictureWriter::Write(const std::filesystem::path& path, const std::string& what,
                              const std::function<void(TRaster&)>& draw) const {
  TBitmap picture;
  draw(picture);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.Image().save(&buffer, "PNG")) throw std::runtime_error("cannot make the " + what + " " + path.string());
  WriteFileWhole(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                 "the " + what + " " + path.string());
}
