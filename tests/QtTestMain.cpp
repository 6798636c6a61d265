// GoogleTest entry for tests that need Qt: one application object for the
// whole program, as the program sets it up, on the offscreen platform unless
// another one is asked for. Offscreen, the screen is a common desktop's
// 1920 x 1080 rather than the platform's own 800 x 800, which is smaller than
// the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::string_view(platform) == "offscreen")
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VANTERRA_TEST_SCREEN);
  QApplication app(argc, argv);
  LoadJapaneseTranslation(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
