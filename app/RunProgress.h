#pragma once
// Keeps a long Calculate answerable. Its runs ask Continue after every
// run; a Calculate that has run longer than the delay shows a progress dialog
// with a Cancel button over its window, and from then on, every 50 ms or so,
// brings the dialog up to date and lets the event loop run. While that dialog
// stands, no keyboard or mouse input reaches the window's own controls, and
// what the user did to them while the batch was busy is thrown away rather
// than delivered after it.
//
// A batch shorter than the delay never sees the event loop, so a short
// Calculate costs nothing more than one comparison a run.
//
// REQUIRES: made and destroyed on the window's thread, inside one handler.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class TRunProgress : public QObject {
  Q_OBJECT

 public:
  // The time a batch may take before the dialog shows.
  static constexpr std::chrono::milliseconds DefaultDelay{500};

  // For a batch of `runs` runs made for `window`.
  TRunProgress(QWidget* window, std::int32_t runs, std::chrono::milliseconds delay = DefaultDelay);
  ~TRunProgress() override;

  // Whether the batch goes on after `runsMade` runs that took `meshSteps`
  // mesh-steps so far; false once the user cancelled or the window is closing.
  // The clock is read only every CheckSteps mesh-steps of work, so that
  // checking stays a small part of a batch of tiny runs and is still frequent
  // in one of huge runs.
  bool Continue(std::int32_t runsMade, std::int64_t meshSteps) {
    if (meshSteps < FNextCheck) return true;
    return Check(runsMade, meshSteps);
  }

  // Stops the batch after the run being made.
  void Cancel() { FCancelled = true; }

  static constexpr std::int64_t CheckSteps = std::int64_t{1} << 18;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Check(std::int32_t runsMade, std::int64_t meshSteps);
  void ShowDialog();

  QWidget* FWindow;
  std::int32_t FRuns;
  std::chrono::milliseconds FDelay;
  QElapsedTimer FClock;
  std::int64_t FNextCheck;
  qint64 FLastUpdate = 0;
  bool FCancelled = false;
  QPointer<QProgressDialog> FDialog;
};
