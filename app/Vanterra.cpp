// Vanterra: the program entry.
#include <QApplication>

#include "app/VanterraMain.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  LoadJapaneseTranslation(application);
  TMainForm MainForm;
  MainForm.show();
  return application.exec();
}
