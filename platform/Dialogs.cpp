#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <exception>

#include "platform/Errors.h"

namespace {

const QString Caption = QStringLiteral("Vanterra");

// A box speaks in the font of the window it stands over.
void TakeFont(QMessageBox& box, const QWidget* parent) {
  if (parent != nullptr) box.setFont(parent->font());
}

}  // namespace

bool LoadJapaneseTranslation(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

void ShowCurrentException(QWidget* parent) {
  const QString text = QString::fromStdString(ErrorBoxText(std::current_exception()));
  QMessageBox box(QMessageBox::Critical, Caption, text, QMessageBox::Ok, parent);
  TakeFont(box, parent);
  box.exec();
}

bool AskYesNo(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::NoIcon, Caption, question, QMessageBox::Yes | QMessageBox::No, parent);
  TakeFont(box, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}
