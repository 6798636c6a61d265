#pragma once
// The window's state between user actions and its Calculate and Reset, for
// every front end that shows the window (the desktop window, the browser
// page): the fields read as text, the change distribution and population
// rebuilt from them, the runs, the tallies kept over every Calculate until
// Reset, the labels' texts and the chart drawn onto a raster. It shows
// nothing itself: a front end hands the fields' texts in, shows the texts
// they hold afterwards and the labels, and paints the raster, which it owns.
//
// A Calculate is made in steps, so that a front end can show its progress
// and stay answerable: BeginCalculate, then ContinueCalculate until no run is
// left or the user stops it, then FinishCalculate. The random source lives in
// the one change distribution, made with the calculator, so it runs on across
// Calculate and Reset.
//
// Failures are exceptions with a message for the user (the error box's):
// what the Calculate did before one stays done, and the rest of it is to be
// skipped. REQUIRES: the raster outlives the calculator.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "chart/uGraph.h"
#include "model/Periods.h"
#include "model/uPopulation.h"
#include "model/uSimulation.h"
#include "model/uTransition.h"
#include "platform/Raster.h"

// The window's input fields as text, in the window's order.
struct TFieldTexts {
  std::array<std::string, 4> Abundance;  // meshes per abundance class (AbundEdit1 .. 4)
  std::array<std::string, 6> Changes;    // meshes per kind of recent change (ChangeEdit1 .. 6)
  std::string Repetitions;               // runs a Calculate makes (RepEdit)
};

class TCalculator {
 public:
  // Sizes `chart` for the chart and draws the empty chart on it. Rates are
  // written with `decimalSeparator` between units and tenths.
  explicit TCalculator(TRaster& chart, std::string decimalSeparator = ".");

  // Reads the fields, rewriting in `fields` each one that does not hold a
  // whole number, and each negative count of meshes, to "0" (that is what it
  // counts as) before anything can fail; rebuilds the distribution and the
  // population; sets the chart's maximum to the initial total. The runs are
  // then to be made when both are ready (a change sum and an initial total
  // above 0). Throws EZeroDivide for an initial total of 0, and
  // std::length_error for a survey too large to hold.
  void BeginCalculate(TFieldTexts& fields);

  // Makes up to `runs` of the runs still to make, one after another: each is
  // tallied and drawn, then onRun(trajectory) is called, and a false from it
  // leaves no run to make. Returns the runs still to make.
  template <class OnRun>
  std::int32_t ContinueCalculate(std::int32_t runs, OnRun&& onRun);
  std::int32_t ContinueCalculate(std::int32_t runs) {
    return ContinueCalculate(runs, [](const TTrajectory&) { return true; });
  }
  std::int32_t RunsLeft() const { return FRunsLeft; }

  // The rates and the run count over every run since the last Reset, with or
  // without all the runs this Calculate was to make.
  void FinishCalculate();

  // Clears the tallies and their labels and draws the empty chart, with the
  // grid for the maximum last set.
  void Reset();

  const std::string& RateText(int period) const { return FRateTexts.at(static_cast<std::size_t>(period)); }
  const std::string& RunCountText() const { return FRunCountText; }
  const std::string& IniPlantsText() const { return FIniPlantsText; }
  // The runs since start or the last Reset, whatever the inputs were; also
  // inside a Calculate.
  const TRunTally& Tally() const { return FTally; }
  // The counts of meshes the last Calculate read, the changes as entered
  // (without the added died-out mesh).
  const std::array<std::int32_t, 4>& Abundance() const { return FAbundance; }
  const std::array<std::int32_t, 6>& Changes() const { return FChanges; }

 private:
  static std::int32_t ReadNumber(std::string& field);
  static std::int32_t ReadMeshCount(std::string& field);
  void ReadRepetitions(TFieldTexts& fields);
  void ReadChanges(TFieldTexts& fields);
  void ReadAbundances(TFieldTexts& fields);
  void ShowRates();

  TRaster& FChart;
  std::string FDecimalSeparator;
  TSurveyModel FModel;
  TGraph FGraph;
  TRunTally FTally;
  std::int32_t FRepetitions = 0;
  std::int32_t FRunsLeft = 0;
  // The meshes per abundance class read at this Calculate: every run starts
  // again from them.
  std::array<std::int32_t, 4> FAbundance{};
  std::array<std::int32_t, 6> FChanges{};
  std::array<std::string, Periods + 1> FRateTexts;
  std::string FRunCountText = "0";
  std::string FIniPlantsText = "0";
};

template <class OnRun>
std::int32_t TCalculator::ContinueCalculate(std::int32_t runs, OnRun&& onRun) {
  bool stopped = false;
  const std::int32_t made = SimulateRuns(FModel.Population, FModel.Transition, FAbundance, std::min(runs, FRunsLeft),
                                         FTally, [&](const TTrajectory& trajectory) {
                                           FGraph.DrawSeries(FChart.Canvas(), trajectory);
                                           stopped = !onRun(trajectory);
                                           return !stopped;
                                         });
  FRunsLeft = stopped ? 0 : FRunsLeft - made;
  return FRunsLeft;
}
