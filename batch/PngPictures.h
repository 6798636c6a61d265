#pragma once
// vanterra-batch's pictures by Qt, which renders their texts: the quiet
// application object the texts need, and the writer of the pictures as PNG
// files. The rest of the program is Qt-free.

#include <QGuiApplication>
#include <memory>

#include "batch/BatchRun.h"

// The application object that the pictures' texts need, made quietly (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise).
std::unique_ptr<QGuiApplication> PictureApplication();

// Draws on a TBitmap and writes it as PNG, whole or not at all.
// REQUIRES: the application object exists while it writes.
class TPngPictureWriter : public TPictureWriter {
 public:
  void Write(const std::filesystem::path& path, const std::string& what,
             const std::function<void(TRaster&)>& draw) const override;
};
