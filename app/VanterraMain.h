#pragma once
// The main window: reads the survey inputs from its fields, runs batches of
// ten-period runs, keeps the extinction tallies across batches until Reset,
// and shows the rates, the run count, the initial total and the chart.
//
// The window owns the model, the chart and its raster for its whole life. The
// random source lives in the one change distribution, so it runs on across
// Calculate and Reset. Handlers never let an exception out: a failure is shown
// in the error box and the rest of that action is skipped.
//
// A long Calculate shows its progress and can be cancelled (TBatchProgress);
// closing the window during one cancels it and then closes. The result labels
// keep their laid-out places while their texts fit there (TLabelRow).
//
// The panels and the chart lie on a client area that keeps the laid-out
// places; on a screen too small for it the window fits the screen and the
// client area scrolls.

#include <QSize>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "app/BatchProgress.h"
#include "app/LabelRow.h"
#include "chart/uGraph.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "platform/Bitmap.h"
#include "ui_VanterraMain.h"

class TMainForm : public QWidget, public Ui::TMainForm {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  // The steps of a Calculate and a Reset.
  void ReadRepetitions();
  void ReadChanges();
  void ReadAbundances();
  void RunSimulations();
  void ShowRates();
  void ResetCounts();

  // Event handlers.
  void FormCreate();
  void FormPaint();
  void CalcBtnClick();
  void ResetBtnClick();
  void EndBtnClick();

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
  std::int32_t ReadNumber(QLineEdit* edit);
  static void SetCaption(QLabel* label, const std::string& text);
  void PlaceResultLabels();
  void DescribeChart();
  void PlaceOnScreen();
  QSize WindowSizeFor(QSize client) const;
  void KeepRatePanelAtTheBottom();

  TPopulation FPopulation;
  TTransition FTransition;
  TGraph FGraph;
  TBitmap FBitmap;
  // The runs since start or the last Reset, whatever the inputs were.
  TRunTally FTally;
  std::int32_t FRepetitions = 0;
  // The meshes per abundance class read at this Calculate.
  std::array<std::int32_t, 4> FAbundance{};
  std::array<QLabel*, Periods + 1> FRateLabels{};
  std::array<QLineEdit*, 4> FAbundEdits{};
  std::array<QLineEdit*, 6> FChangeEdits{};
  QWidget* FChartArea = nullptr;
  TLabelRow FTotalsRow;
  TLabelRow FRatesRow;
  int FTotalsPanelWidth = 0;
  std::chrono::milliseconds FProgressDelay = TBatchProgress::DefaultDelay;
  // The batch being made, while a Calculate runs.
  TBatchProgress* FBatch = nullptr;
  bool FCloseAfterBatch = false;
};
