#include "calc/Calculator.h"

#include <utility>

#include "platform/Convert.h"

TCalculator::TCalculator(TRaster& chart, std::string decimalSeparator)
    : FChart(chart), FDecimalSeparator(std::move(decimalSeparator)) {
  DrawFreshChart(FGraph, FChart);
  ShowRates();
}

std::int32_t TCalculator::ReadNumber(std::string& field) {
  std::int32_t value = 0;
  if (!TryStrToInt(field, value)) {
    field = "0";
    return 0;
  }
  return value;
}

std::int32_t TCalculator::ReadMeshCount(std::string& field) {
  const std::int32_t meshes = ReadNumber(field);
  const std::int32_t counted = CountedMeshes(meshes);
  if (counted != meshes) field = IntToStr(counted);
  return counted;
}

void TCalculator::ReadRepetitions(TFieldTexts& fields) { FRepetitions = ReadNumber(fields.Repetitions); }

void TCalculator::ReadChanges(TFieldTexts& fields) {
  for (std::size_t i = 0; i < FChanges.size(); ++i) FChanges[i] = ReadMeshCount(fields.Changes[i]);
}

void TCalculator::ReadAbundances(TFieldTexts& fields) {
  for (std::size_t i = 0; i < FAbundance.size(); ++i) FAbundance[i] = ReadMeshCount(fields.Abundance[i]);
}

void TCalculator::BeginCalculate(TFieldTexts& fields) {
  FRunsLeft = 0;
  ReadRepetitions(fields);
  ReadChanges(fields);
  ReadAbundances(fields);
  FModel.Set(FChanges, FAbundance);
  FGraph.SetYMax(FModel.Population.TotalPlants());
  if (!FModel.IsReady()) return;
  FIniPlantsText = IntToStr(FModel.Population.TotalPlants());
  FRunsLeft = std::max(FRepetitions, 0);
}

void TCalculator::FinishCalculate() {
  FRunsLeft = 0;
  ShowRates();
}

void TCalculator::Reset() {
  FRunsLeft = 0;
  FTally = {};
  FIniPlantsText = "0";
  ShowRates();
  FGraph.DrawAxes(FChart.Canvas());
}

void TCalculator::ShowRates() {
  for (std::size_t i = 0; i < FRateTexts.size(); ++i)
    FRateTexts[i] = FTally.RateText(static_cast<int>(i), FDecimalSeparator);
  FRunCountText = IntToStr(FTally.RunCount);
}
