// Vanterra: the program entry.
#include <QApplication>
#include <QIcon>

#include "app/VanterraMain.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeDir.h"

int main(int argc, char** argv) {
  const TPrivateRuntimeDir runtimeDir;
  QApplication application(argc, argv);
  LoadJapaneseTranslation(application);
  application.setWindowIcon(QIcon(QStringLiteral(":/vanterra.svg")));
  TMainForm MainForm;
  MainForm.show();
  return application.exec();
}
