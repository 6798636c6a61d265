#include "app/RunProgress.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QWidget>

namespace {

constexpr qint64 UpdateMilliseconds = 50;

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

TRunProgress::TRunProgress(QWidget* window, std::int32_t runs, std::chrono::milliseconds delay)
    : FWindow(window), FRuns(runs), FDelay(delay), FNextCheck(CheckSteps) {
  FClock.start();
}

TRunProgress::~TRunProgress() {
  if (FDialog == nullptr) return;
  FDialog->hide();
  // Input queued while the batch was busy is delivered now and thrown away,
  // while the filter still stands.
  QCoreApplication::processEvents();
  qApp->removeEventFilter(this);
  delete FDialog;
}

bool TRunProgress::Check(std::int32_t runsMade, std::int64_t meshSteps) {
  FNextCheck = meshSteps + CheckSteps;
  const qint64 now = FClock.elapsed();
  if (FDialog == nullptr) {
    if (now < FDelay.count()) return true;
    ShowDialog();
  } else if (now - FLastUpdate < UpdateMilliseconds) {
    return !FCancelled;
  }
  FLastUpdate = now;
  FDialog->setValue(runsMade);
  QCoreApplication::processEvents();
  if (FDialog->wasCanceled()) FCancelled = true;
  return !FCancelled;
}

void TRunProgress::ShowDialog() {
  qApp->installEventFilter(this);
  // A child window of the window, so it stands over it and takes its font;
  // not modal to Qt, which would also hold back the window's close button:
  // the filter keeps input from the window's controls instead.
  FDialog = new QProgressDialog(QStringLiteral("計算しています…"), QStringLiteral("キャンセル"), 0, FRuns, FWindow);
  FDialog->setWindowTitle(QStringLiteral("Vanterra"));
  FDialog->setFont(FWindow->font());
  FDialog->setAutoReset(false);
  FDialog->setAutoClose(false);
  FDialog->setMinimumDuration(0);
  FDialog->setValue(0);
  FDialog->show();
}

bool TRunProgress::eventFilter(QObject* watched, QEvent* event) {
  if (IsUserInput(event->type()) && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == FWindow)
    return true;
  return QObject::eventFilter(watched, event);
}
