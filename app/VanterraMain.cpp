#include "app/VanterraMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

namespace {

constexpr int WindowFontPixels = 19;
// The rate panel keeps these distances to the client area's edges.
constexpr int RatePanelLeft = 8;
constexpr int RatePanelRight = 39;
constexpr int RatePanelBottom = 14;
// Room kept between a panel's last label and its right edge, between the
// window's panels and its right edge, and between the chart and the rate panel.
constexpr int PanelMargin = 8;
constexpr int WindowMargin = 4;
constexpr int ChartMargin = 4;
// Where the window first stands.
constexpr int HomeLeft = 394;
constexpr int HomeTop = 80;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  setFont(InterfaceFont(WindowFontPixels));
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  for (QFrame* panel : ClientArea->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
    panel->setAutoFillBackground(true);
  for (QPushButton* button : {CalcBtn, ResetBtn, EndBtn}) button->installEventFilter(this);
  ClientArea->installEventFilter(this);
  connect(CalcBtn, &QPushButton::clicked, this, &TMainForm::CalcBtnClick);
  connect(ResetBtn, &QPushButton::clicked, this, &TMainForm::ResetBtnClick);
  connect(EndBtn, &QPushButton::clicked, this, &TMainForm::EndBtnClick);

  FTotalsPanelWidth = Panel1->width();
  for (QWidget* w : {static_cast<QWidget*>(Label15), static_cast<QWidget*>(CumRunLbl), static_cast<QWidget*>(Label14),
                     static_cast<QWidget*>(IniPlantsLbl)})
    FTotalsRow.AddColumn({w});
  FRatesRow.AddColumn({Label17, Label16});
  const std::array<QLabel*, Periods + 1> years{YrLbl000, YrLbl010, YrLbl020, YrLbl030, YrLbl040, YrLbl050,
                                               YrLbl060, YrLbl070, YrLbl080, YrLbl090, YrLbl100};
  const std::array<QLabel*, Periods + 1> rates{ExtinctLbl000, ExtinctLbl010, ExtinctLbl020, ExtinctLbl030,
                                               ExtinctLbl040, ExtinctLbl050, ExtinctLbl060, ExtinctLbl070,
                                               ExtinctLbl080, ExtinctLbl090, ExtinctLbl100};
  for (std::size_t i = 0; i < years.size(); ++i) FRatesRow.AddColumn({years[i], rates[i]});

  FChartArea = new QWidget(ClientArea);
  FChartArea->setObjectName(QStringLiteral("ChartArea"));
  FChartArea->setGeometry(ChartLeft, ChartTop, ChartWidth, ChartHeight);
  FChartArea->setAttribute(Qt::WA_TransparentForMouseEvents);
  FChartArea->setAccessibleName(QStringLiteral("計算結果のグラフ"));
  FChartArea->lower();

  FormCreate();
  PlaceResultLabels();
  DescribeChart();
  resize(WindowSizeFor(ClientArea->size()));
  PlaceOnScreen();
}

QSize TMainForm::WindowSizeFor(QSize client) const {
  // The whole client area where the screen has room for it. On a smaller
  // screen (a high-resolution one scaled up) as much as fits, and the client
  // area scrolls: moving its panels closer would change the layout.
  const QScreen* s = screen();
  if (s == nullptr) return client;
  const QSize room = s->availableGeometry().size() - FrameAllowance;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ClientScroll);
  QSize window = client;
  if (window.height() > room.height()) window.rwidth() += bar;
  if (window.width() > room.width()) window.rheight() += bar;
  return window.boundedTo(room);
}

void TMainForm::PlaceOnScreen() {
  // At the laid-out place where the screen has room for the whole window;
  // otherwise moved left and up just enough, never past the screen's corner.
  QPoint place(HomeLeft, HomeTop);
  if (const QScreen* s = screen()) {
    const QRect room = s->availableGeometry();
    const QSize outer = size() + FrameAllowance;
    place.setX(std::max(room.left(), std::min(place.x(), room.right() + 1 - outer.width())));
    place.setY(std::max(room.top(), std::min(place.y(), room.bottom() + 1 - outer.height())));
  }
  move(place);
}

void TMainForm::PlaceResultLabels() {
  Panel1->resize(std::max(FTotalsPanelWidth, FTotalsRow.Place() + PanelMargin), Panel1->height());
  const int rateRoom = FRatesRow.Place() + PanelMargin;
  const int width =
      std::max({ChangePanel->geometry().right() + 1 + WindowMargin, Panel1->geometry().right() + 1 + WindowMargin,
                ChartLeft + ChartWidth + WindowMargin, RatePanelLeft + rateRoom + RatePanelRight});
  const int height = ChartTop + ChartHeight + ChartMargin + RatePanel->height() + RatePanelBottom;
  ClientArea->setMinimumSize(width, height);
  setMinimumSize(WindowSizeFor(ClientArea->minimumSize()));
}

void TMainForm::DescribeChart() {
  FChartArea->setAccessibleDescription(FTally.RunCount == 0
                                           ? QStringLiteral("計算した経過はありません")
                                           : QStringLiteral("%1 回の計算の経過。100年後までに絶滅したのは %2 回")
                                                 .arg(FTally.RunCount)
                                                 .arg(FTally.ExtinctCounts[Periods]));
}

void TMainForm::FormCreate() {
  try {
    FTransition.SetRanges(ChangeBounds);
    FTally = {};
    FRateLabels = {ExtinctLbl000, ExtinctLbl010, ExtinctLbl020, ExtinctLbl030, ExtinctLbl040, ExtinctLbl050,
                   ExtinctLbl060, ExtinctLbl070, ExtinctLbl080, ExtinctLbl090, ExtinctLbl100};
    FAbundEdits = {AbundEdit1, AbundEdit2, AbundEdit3, AbundEdit4};
    FChangeEdits = {ChangeEdit1, ChangeEdit2, ChangeEdit3, ChangeEdit4, ChangeEdit5, ChangeEdit6};
    FBitmap.SetSize(ChartWidth, ChartHeight);
    FGraph.SetSize(FBitmap.Width(), FBitmap.Height());
    FGraph.DrawAxes(FBitmap.Canvas());
    ClientArea->update();
  } catch (...) {
    ShowCurrentException(this);
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FBatch == nullptr) {
    QWidget::closeEvent(event);
    return;
  }
  // The Calculate under way stops after its current run, shows what it made,
  // and then closes the window.
  FBatch->Cancel();
  FCloseAfterBatch = true;
  event->ignore();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ClientArea) {
    if (event->type() == QEvent::Paint) FormPaint();
    if (event->type() == QEvent::Resize) KeepRatePanelAtTheBottom();
    return false;
  }
  // Return and Enter press a focused button, as Space does.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::FormPaint() {
  QPainter painter(ClientArea);
  painter.drawImage(ChartLeft, ChartTop, FBitmap.Image());
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ClientScroll->setGeometry(rect());
}

void TMainForm::KeepRatePanelAtTheBottom() {
  const int top = ClientArea->height() - RatePanelBottom - RatePanel->height();
  RatePanel->setGeometry(RatePanelLeft, top, ClientArea->width() - RatePanelLeft - RatePanelRight, RatePanel->height());
}

void TMainForm::CalcBtnClick() {
  try {
    ReadRepetitions();
    ReadChanges();
    ReadAbundances();
    FGraph.SetYMax(FPopulation.TotalPlants());
    RunSimulations();
    ShowRates();
    ClientArea->update();
  } catch (...) {
    ShowCurrentException(this);
  }
  if (FCloseAfterBatch) {
    FCloseAfterBatch = false;
    close();
  }
}

void TMainForm::ResetBtnClick() {
  try {
    ResetCounts();
    FGraph.DrawAxes(FBitmap.Canvas());
    ClientArea->update();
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
  if (!TryStrToInt(
          std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())),
          value)) {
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
  std::array<std::int32_t, 6> entered{};
  for (std::size_t i = 0; i < entered.size(); ++i) entered[i] = ReadNumber(FChangeEdits[i]);
  FTransition.SetCounts(WeighedChanges(entered));
}

void TMainForm::ReadAbundances() {
  FPopulation.ClearReady();
  for (std::size_t i = 0; i < FAbundance.size(); ++i) {
    FAbundance[i] = ReadNumber(FAbundEdits[i]);
    // A negative number of meshes counts as none, and the field says so.
    if (FAbundance[i] < 0) {
      FAbundance[i] = 0;
      FAbundEdits[i]->setText(QStringLiteral("0"));
    }
  }
  FPopulation.Setup(ClassPlants, FAbundance);
}

void TMainForm::RunSimulations() {
  if (!FTransition.IsReady() || !FPopulation.IsReady()) return;
  SetCaption(IniPlantsLbl, IntToStr(FPopulation.TotalPlants()));
  PlaceResultLabels();
  TBatchProgress batch(this, FRepetitions, FProgressDelay);
  FBatch = &batch;
  std::int32_t made = 0;
  // Every run starts again from the counts the fields held at this Calculate.
  // A cancelled batch stops after a run that is tallied and drawn.
  try {
    SimulateRuns(FPopulation, FTransition, FAbundance, FRepetitions, FTally, [&](const TTrajectory& trajectory) {
      FGraph.DrawSeries(FBitmap.Canvas(), trajectory);
      return batch.Continue(++made, FTally.MeshSteps);
    });
  } catch (...) {
    FBatch = nullptr;
    throw;
  }
  FBatch = nullptr;
}

void TMainForm::ShowRates() {
  const std::string separator = QLocale().decimalPoint().toStdString();
  for (std::size_t i = 0; i < FRateLabels.size(); ++i)
    SetCaption(FRateLabels[i], FTally.RateText(static_cast<int>(i), separator));
  // Nothing repaints during a batch, so the run count is written here, once
  // it is final; writing a label costs more than a run.
  SetCaption(CumRunLbl, IntToStr(FTally.RunCount));
  PlaceResultLabels();
  DescribeChart();
}

void TMainForm::ResetCounts() {
  FTally = {};
  SetCaption(IniPlantsLbl, "0");
  ShowRates();
}
