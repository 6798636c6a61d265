#include "app/VanterraMain.h"

#include <QLocale>
#include <QPainter>
#include <QResizeEvent>

#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

namespace {

constexpr int WindowFontPixels = 19;
constexpr int ChartWidth = 720;
constexpr int ChartHeight = 360;
// The rate panel keeps these distances to the client area's edges.
constexpr int RatePanelLeft = 8;
constexpr int RatePanelRight = 39;
constexpr int RatePanelBottom = 14;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setFont(InterfaceFont(WindowFontPixels));
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  move(394, 80);
  connect(CalcBtn, &QPushButton::clicked, this, &TMainForm::CalcBtnClick);
  connect(ResetBtn, &QPushButton::clicked, this, &TMainForm::ResetBtnClick);
  connect(EndBtn, &QPushButton::clicked, this, &TMainForm::EndBtnClick);
  FormCreate();
}

void TMainForm::FormCreate() {
  try {
    FTransition.SetRanges(ChangeBounds);
    FStepCount = 10;
    FExtinctCounts.assign(FStepCount + 1, 0);
    FRunCount = 0;
    FTrajectory.assign(FStepCount + 1, 0);
    FRateLabels = {ExtinctLbl000, ExtinctLbl010, ExtinctLbl020, ExtinctLbl030, ExtinctLbl040, ExtinctLbl050,
                   ExtinctLbl060, ExtinctLbl070, ExtinctLbl080, ExtinctLbl090, ExtinctLbl100};
    FAbundEdits = {AbundEdit1, AbundEdit2, AbundEdit3, AbundEdit4};
    FChangeEdits = {ChangeEdit1, ChangeEdit2, ChangeEdit3, ChangeEdit4, ChangeEdit5, ChangeEdit6};
    FBitmap.SetSize(ChartWidth, ChartHeight);
    FGraph.SetSize(FBitmap.Width(), FBitmap.Height());
    FGraph.DrawAxes(FBitmap.Canvas());
    update();
  } catch (...) {
    ShowCurrentException(this);
  }
}

void TMainForm::paintEvent(QPaintEvent*) { FormPaint(); }

void TMainForm::FormPaint() {
  QPainter painter(this);
  painter.drawImage(ChartLeft, ChartTop, FBitmap.Image());
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int top = height() - RatePanelBottom - RatePanel->height();
  RatePanel->setGeometry(RatePanelLeft, top, width() - RatePanelLeft - RatePanelRight, RatePanel->height());
}

void TMainForm::CalcBtnClick() {
  try {
    ReadRepetitions();
    ReadChanges();
    ReadAbundances();
    FGraph.SetYMax(FPopulation.TotalPlants());
    RunSimulations();
    ShowRates();
    update();
  } catch (...) {
    ShowCurrentException(this);
  }
}

void TMainForm::ResetBtnClick() {
  try {
    ResetCounts();
    FGraph.DrawAxes(FBitmap.Canvas());
    update();
  } catch (...) {
    ShowCurrentException(this);
  }
}

void TMainForm::EndBtnClick() {
  try {
    if (AskYesNo(this, QStringLiteral("終了しますか？"))) close();
  } catch (...) {
    ShowCurrentException(this);
  }
}

std::int32_t TMainForm::ReadNumber(QLineEdit* edit) {
  std::int32_t value = 0;
  const QString text = edit->text();
  if (!TryStrToInt(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()), value)) {
    edit->setText(QStringLiteral("0"));
    return 0;
  }
  return value;
}

void TMainForm::SetCaption(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

void TMainForm::ReadRepetitions() { FRepetitions = ReadNumber(RepEdit); }

void TMainForm::ReadChanges() {
  FTransition.ClearReady();
  std::array<std::int64_t, 6> counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = ReadNumber(FChangeEdits[i]);
  // The died-out class always counts one mesh more than entered; the field
  // keeps what was entered.
  counts[0] += 1;
  FTransition.SetCounts(counts);
}

void TMainForm::ReadAbundances() {
  FPopulation.ClearReady();
  std::array<std::int32_t, 4> counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    counts[i] = ReadNumber(FAbundEdits[i]);
    // A negative number of meshes counts as none, and the field says so.
    if (counts[i] < 0) {
      counts[i] = 0;
      FAbundEdits[i]->setText(QStringLiteral("0"));
    }
  }
  FPopulation.Setup(ClassPlants, counts);
}

void TMainForm::RunSimulations() {
  if (!FTransition.IsReady()) return;
  ReadAbundances();
  if (!FPopulation.IsReady()) return;
  SetCaption(IniPlantsLbl, IntToStr(FPopulation.TotalPlants()));
  FGraph.SetYMax(FPopulation.TotalPlants());
  for (std::int32_t run = 0; run < FRepetitions; ++run) {
    // Every run starts again from the fields' initial state.
    ReadAbundances();
    FTrajectory[0] = FPopulation.TotalPlants();
    FExtinctCounts[0] = 0;
    for (std::int32_t s = 1; s <= FStepCount; ++s) {
      FPopulation.Step(FTransition);
      FTrajectory[s] = FPopulation.TotalPlants();
      // A run goes on after dying out, so every later period counts as well.
      if (FPopulation.IsExtinct()) ++FExtinctCounts[s];
    }
    ++FRunCount;
    FGraph.DrawSeries(FBitmap.Canvas(), FTrajectory);
  }
  // Nothing repaints during the batch, so the run count is written once, when
  // it is final; writing a label costs more than a run.
  SetCaption(CumRunLbl, IntToStr(FRunCount));
}

void TMainForm::ShowRates() {
  const std::string separator = QLocale().decimalPoint().toStdString();
  for (std::int32_t i = 0; i <= FStepCount; ++i) {
    const std::int32_t tenths = ExtinctTenthsOfPercent(FExtinctCounts[i], FRunCount);
    SetCaption(FRateLabels[i], FloatToFixed(static_cast<double>(tenths / 10.0L), 1, separator));
  }
  SetCaption(CumRunLbl, IntToStr(FRunCount));
}

void TMainForm::ResetCounts() {
  FRunCount = 0;
  std::fill(FExtinctCounts.begin(), FExtinctCounts.end(), 0);
  ShowRates();
  SetCaption(CumRunLbl, "0");
  SetCaption(IniPlantsLbl, "0");
}
