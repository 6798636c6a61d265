#pragma once
// The main window: the desktop front end of the window's state and its
// Calculate and Reset (TCalculator). It hands the fields' texts to the
// calculator, shows the texts they hold afterwards, the result labels and the
// chart raster the calculator draws on, and shows the dialogs.
//
// The window owns the calculator and the chart raster for its whole life.
// Handlers never let an exception out: a failure is shown in the error box
// and the rest of that action is skipped.
//
// A long Calculate shows its progress and can be cancelled (TRunProgress);
// closing the window during one cancels it and then closes. The result labels
// keep their laid-out places while their texts fit there (TLabelRow); the
// runs field is as wide as its whole text, and the controls after it, and the
// totals panel beside them, move right to make room for it.
//
// The report of what the window shows (the survey read at the last
// Calculate and the runs since the last Reset) is saved from a key (Ctrl+S)
// or the client area's context menu, which leave the laid-out window as it is.
//
// The panels and the chart lie on a client area that keeps the laid-out
// places; on a screen too small for it the window fits the screen and the
// client area scrolls.

#include <QAction>
#include <QSize>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/LabelRow.h"
#include "app/RunProgress.h"
#include "calc/Calculator.h"
#include "model/Periods.h"
#include "platform/Bitmap.h"
#include "ui_VanterraMain.h"

class TMainForm : public QWidget, public Ui::TMainForm {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  // Event handlers.
  void FormCreate();
  void FormPaint();
  void CalcBtnClick();
  void ResetBtnClick();
  void EndBtnClick();
  void SaveReportClick();

  // Writes the report (report/Report.h) to `path`, whole or not at all.
  // Throws std::runtime_error, with the error box's message, before a
  // Calculate or where the file cannot be written.
  void SaveReport(const QString& path) const;
  // Where SaveReportClick saves: asked by a file dialog unless set otherwise
  // (a test's answer); an empty path saves nothing.
  void SetReportPathAsker(std::function<QString()> ask) { FAskReportPath = std::move(ask); }
  QAction* SaveReportAction() const { return FSaveReportAction; }

  // The input fields and rate labels in the order the calculator reads and
  // writes them.
  const std::array<QLineEdit*, 4>& AbundanceEdits() const { return FAbundEdits; }
  const std::array<QLineEdit*, 6>& ChangeEdits() const { return FChangeEdits; }
  const std::array<QLabel*, Periods + 1>& RateLabels() const { return FRateLabels; }
  // Where the chart raster is painted on the client area.
  static constexpr int ChartLeft = 10;
  static constexpr int ChartTop = 180;
  const TBitmap& ChartBitmap() const { return FBitmap; }
  // The room the platform's window frame takes, kept free on the screen.
  static constexpr QSize FrameAllowance{8, 27};
  // The stand-in for the chart that screen readers see.
  QWidget* ChartArea() const { return FChartArea; }

  // How long a Calculate runs before its progress dialog shows.
  void SetProgressDelay(std::chrono::milliseconds delay) { FProgressDelay = delay; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFieldTexts FieldTexts() const;
  void ShowFieldTexts(const TFieldTexts& fields);
  void RunSimulations();
  void ShowRates();
  static void SetCaption(QLabel* label, const std::string& text);
  void PlaceResultLabels();
  void FitRunsField();
  void DescribeChart();
  void PlaceOnScreen();
  QSize WindowSizeFor(QSize client) const;
  void KeepRatePanelAtTheBottom();

  TBitmap FBitmap;
  TCalculator FCalculator;
  std::array<QLabel*, Periods + 1> FRateLabels{};
  std::array<QLineEdit*, 4> FAbundEdits{};
  std::array<QLineEdit*, 6> FChangeEdits{};
  QWidget* FChartArea = nullptr;
  TLabelRow FControlsRow;
  TLabelRow FTotalsRow;
  TLabelRow FRatesRow;
  int FRunsFieldWidth = 0;
  int FControlPanelWidth = 0;
  int FTotalsPanelLeft = 0;
  int FTotalsPanelWidth = 0;
  std::chrono::milliseconds FProgressDelay = TRunProgress::DefaultDelay;
  // The batch being made, while a Calculate runs.
  TRunProgress* FRunProgress = nullptr;
  bool FCloseAfterRuns = false;
  QAction* FSaveReportAction = nullptr;
  std::function<QString()> FAskReportPath;
};
