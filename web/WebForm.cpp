#include "web/WebForm.h"

#include <algorithm>
#include <exception>

#include "platform/Convert.h"

namespace {

constexpr std::size_t RunsField = 10;
constexpr std::size_t FirstChangeField = 4;

}  // namespace

TWebForm::TWebForm() {
  FTransition.SetRanges(ChangeBounds);
  FRaster.SetTextHandler([this](TRaster&, const TTextOut& text) { FTexts.push_back(text); });
  FRaster.SetSize(ChartWidth, ChartHeight);
  FGraph.SetSize(FRaster.Width(), FRaster.Height());
  DrawEmptyChart();
  ShowRates();
}

void TWebForm::DrawEmptyChart() {
  FTexts.clear();
  FGraph.DrawAxes(FRaster.Canvas());
}

std::int32_t TWebForm::ReadNumber(std::string& field) {
  std::int32_t value = 0;
  if (!TryStrToInt(field, value)) {
    field = "0";
    return 0;
  }
  return value;
}

void TWebForm::ReadAbundances(TFields& fields) {
  FPopulation.ClearReady();
  for (std::size_t i = 0; i < FAbundance.size(); ++i) {
    FAbundance[i] = ReadNumber(fields[i]);
    // A negative number of meshes counts as none, and the field says so.
    if (FAbundance[i] < 0) {
      FAbundance[i] = 0;
      fields[i] = "0";
    }
  }
  FPopulation.Setup(ClassPlants, FAbundance);
}

std::string TWebForm::BeginCalculate(TFields& fields) {
  FRemaining = 0;
  try {
    FRepetitions = ReadNumber(fields[RunsField]);
    FTransition.ClearReady();
    std::array<std::int32_t, 6> entered{};
    for (std::size_t i = 0; i < entered.size(); ++i) entered[i] = ReadNumber(fields[FirstChangeField + i]);
    FTransition.SetCounts(WeighedChanges(entered));
    ReadAbundances(fields);
    FGraph.SetYMax(FPopulation.TotalPlants());
    if (FTransition.IsReady() && FPopulation.IsReady()) {
      FIniPlantsText = IntToStr(FPopulation.TotalPlants());
      FRemaining = std::max(FRepetitions, 0);
    }
    return {};
  } catch (const std::exception& e) {
    return std::string(e.what()) + ".";
  }
}

std::int32_t TWebForm::ContinueCalculate(std::int32_t runs) {
  const std::int32_t made =
      SimulateRuns(FPopulation, FTransition, FAbundance, std::min(runs, FRemaining), FTally,
                   [this](const TTrajectory& trajectory) { FGraph.DrawSeries(FRaster.Canvas(), trajectory); });
  FRemaining -= made;
  return FRemaining;
}

void TWebForm::FinishCalculate() {
  FRemaining = 0;
  ShowRates();
}

void TWebForm::Reset() {
  FRemaining = 0;
  FTally = {};
  ShowRates();
  FIniPlantsText = "0";
  DrawEmptyChart();
}

void TWebForm::ShowRates() {
  for (std::size_t i = 0; i < FRateTexts.size(); ++i) FRateTexts[i] = FTally.RateText(static_cast<int>(i));
  FRunCountText = IntToStr(FTally.RunCount);
}
