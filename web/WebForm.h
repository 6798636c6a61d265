#pragma once
// The window's state and its Calculate and Reset, for the browser page: the
// same fields read the same way, the same runs, tallies, labels and chart.
//
// The page shows the controls; this class owns the model, the chart and its
// raster from the page's load on, so the random source starts from its start
// state at every load and runs on across Calculate and Reset. A Calculate is
// made in slices (BeginCalculate, then ContinueCalculate until it is done or
// the user cancels, then FinishCalculate), so that the page stays responsive
// and can show its progress; slicing does not change which runs are made.
// The raster renders no text: ChartTexts lists the axis texts for the page to
// draw with the browser's fonts where the chart code put them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/uGraph.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "platform/Raster.h"

class TWebForm {
 public:
  // The fields in the window's order: four abundance fields, six change
  // fields, then the runs field.
  static constexpr std::size_t FieldCount = 11;
  using TFields = std::array<std::string, FieldCount>;

  TWebForm();

  // Reads the fields as the window's Calculate does, rewriting in `fields`
  // each one that is not a whole number to "0", and prepares the runs.
  // Returns the error box's message (with its full stop) where the window's
  // Calculate fails, so that the rest of it is skipped; else "".
  std::string BeginCalculate(TFields& fields);
  // Makes up to `runs` more of the Calculate's runs; returns the runs still to make.
  std::int32_t ContinueCalculate(std::int32_t runs);
  // The rates and run count as the Calculate leaves them, with or without all its runs.
  void FinishCalculate();

  void Reset();

  std::string RateText(int period) const { return FRateTexts.at(static_cast<std::size_t>(period)); }
  std::string RunCountText() const { return FRunCountText; }
  std::string IniPlantsText() const { return FIniPlantsText; }
  // Runs made so far, also inside a Calculate.
  std::int32_t RunCount() const { return FTally.RunCount; }

  const TRaster& Chart() const { return FRaster; }
  const std::vector<TTextOut>& ChartTexts() const { return FTexts; }

 private:
  std::int32_t ReadNumber(std::string& field);
  void ReadAbundances(TFields& fields);
  void ShowRates();
  void DrawEmptyChart();

  TPopulation FPopulation;
  TTransition FTransition;
  TGraph FGraph;
  TRaster FRaster;
  std::vector<TTextOut> FTexts;
  TRunTally FTally;
  std::int32_t FRepetitions = 0;
  std::int32_t FRemaining = 0;
  std::array<std::int32_t, 4> FAbundance{};
  std::array<std::string, Periods + 1> FRateTexts;
  std::string FRunCountText = "0";
  std::string FIniPlantsText = "0";
};
