#pragma once
// The browser page's front end of the window's state and its Calculate and
// Reset (TCalculator): the page's eleven field texts in, the texts they show
// afterwards, the labels, the error box's text and the chart out.
//
// It owns the calculator and its raster from the page's load on, so the
// random source starts from its start state at every load and runs on across
// Calculate and Reset. A Calculate is made in slices (BeginCalculate, then
// ContinueCalculate until it is done or the user cancels, then
// FinishCalculate), so that the page stays responsive and can show its
// progress; slicing does not change which runs are made. The raster renders
// no text: ChartTexts lists the axis texts for the page to draw with the
// browser's fonts where the chart code put them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/Calculator.h"
#include "platform/Raster.h"

class TWebForm {
 public:
  // The fields in the window's order: four abundance fields, six change
  // fields, then the runs field.
  static constexpr std::size_t FieldCount = 11;
  using TFields = std::array<std::string, FieldCount>;

  // Reads the fields as the window's Calculate does, rewriting in `fields`
  // each one that counts as 0 to "0", and prepares the runs. Returns the
  // error box's text where the window's Calculate fails, so that the rest of
  // it is skipped; else "".
  std::string BeginCalculate(TFields& fields);
  // Makes up to `runs` more of the Calculate's runs; returns the runs still
  // to make. Where a run fails, `error` is set to the error box's text and
  // none is left: the runs made before it stay made, and the rest of the
  // Calculate (FinishCalculate too) is to be skipped, as in the window.
  std::int32_t ContinueCalculate(std::int32_t runs, std::string& error);
  // The rates and run count as the Calculate leaves them, with or without all its runs.
  void FinishCalculate() { FCalculator.FinishCalculate(); }

  void Reset();

  const std::string& RateText(int period) const { return FCalculator.RateText(period); }
  const std::string& RunCountText() const { return FCalculator.RunCountText(); }
  const std::string& IniPlantsText() const { return FCalculator.IniPlantsText(); }
  // Runs made so far, also inside a Calculate.
  std::int32_t RunCount() const { return FCalculator.Tally().RunCount; }

  const TRaster& Chart() const { return FChart; }
  const std::vector<TTextOut>& ChartTexts() const { return FChart.Texts(); }

 private:
  TTextKeepingRaster FChart;
  TCalculator FCalculator{FChart};
};
