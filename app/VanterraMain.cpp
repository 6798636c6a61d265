// The window (see VanterraMain.h): its controls laid out and kept in place
// as texts grow (where labels and panels move as texts widen), its events,
// and the Calculate, Reset, End and save-report steps handed to the
// calculator and the report. Needs Qt Widgets, the calculator and the report.
#include "app/VanterraMain.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "redlist/ListDefaults.h"
#include "report/Report.h"

#ifndef VANTERRA_VERSION
#define VANTERRA_VERSION "0"
#endif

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

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), FCalculator(FBitmap, QLocale().decimalPoint().toStdString()) {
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
  // An action, not a control: the laid-out window stays as it is.
  FSaveReportAction = new QAction(QStringLiteral("評価レポートを保存…"), this);
  FSaveReportAction->setShortcut(QKeySequence::Save);
  FSaveReportAction->setShortcutContext(Qt::WindowShortcut);
  addAction(FSaveReportAction);
  ClientArea->addAction(FSaveReportAction);
  ClientArea->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(FSaveReportAction, &QAction::triggered, this, &TMainForm::SaveReportClick);

  FRunsFieldWidth = RepEdit->width();
  FControlPanelWidth = ControlPanel->width();
  for (QWidget* w : {static_cast<QWidget*>(Label13), static_cast<QWidget*>(RepEdit), static_cast<QWidget*>(CalcBtn),
                     static_cast<QWidget*>(ResetBtn), static_cast<QWidget*>(EndBtn)})
    FControlsRow.AddColumn({w});
  connect(RepEdit, &QLineEdit::textChanged, this, &TMainForm::FitRunsField);
  FTotalsPanelLeft = Panel1->x();
  FTotalsPanelWidth = Panel1->width();
  for (QWidget* w : {static_cast<QWidget*>(Label15), static_cast<QWidget*>(CumRunLbl), static_cast<QWidget*>(Label14),
                     static_cast<QWidget*>(IniPlantsLbl)})
    FTotalsRow.AddColumn({w});
  FRatesRow.AddColumn({Label17, Label16});
  // The form lays out a year and a rate label for each period index; the
  // arrays' sizes hold them to the periods.
  const std::array<QLabel*, Periods + 1> years = std::to_array(
      {YrLbl000, YrLbl010, YrLbl020, YrLbl030, YrLbl040, YrLbl050, YrLbl060, YrLbl070, YrLbl080, YrLbl090, YrLbl100});
  FRateLabels = std::to_array({ExtinctLbl000, ExtinctLbl010, ExtinctLbl020, ExtinctLbl030, ExtinctLbl040, ExtinctLbl050,
                               ExtinctLbl060, ExtinctLbl070, ExtinctLbl080, ExtinctLbl090, ExtinctLbl100});
  for (std::size_t i = 0; i < years.size(); ++i) FRatesRow.AddColumn({years[i], FRateLabels[i]});

  FChartArea = new QWidget(ClientArea);
  FChartArea->setObjectName(QStringLiteral("ChartArea"));
  FChartArea->setGeometry(ChartLeft, ChartTop, ChartWidth, ChartHeight);
  FChartArea->setAttribute(Qt::WA_TransparentForMouseEvents);
  FChartArea->setAccessibleName(QStringLiteral("計算結果のグラフ"));
  FChartArea->lower();

  FormCreate();
  // Return or Enter in a field calculates, as a click on 計算 does.
  std::vector<QLineEdit*> fields(FAbundEdits.begin(), FAbundEdits.end());
  fields.insert(fields.end(), FChangeEdits.begin(), FChangeEdits.end());
  fields.push_back(RepEdit);
  for (QLineEdit* field : fields) connect(field, &QLineEdit::returnPressed, CalcBtn, &QPushButton::click);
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
  // The totals panel keeps its laid-out room after the control panel, which holds its row.
  const int panelGap = FTotalsPanelLeft - FControlPanelWidth - ControlPanel->x();
  ControlPanel->resize(std::max(FControlPanelWidth, FControlsRow.Place() + PanelMargin), ControlPanel->height());
  Panel1->move(std::max(FTotalsPanelLeft, ControlPanel->geometry().right() + 1 + panelGap), Panel1->y());
  Panel1->resize(std::max(FTotalsPanelWidth, FTotalsRow.Place() + PanelMargin), Panel1->height());
  const int rateRoom = FRatesRow.Place() + PanelMargin;
  const int width =
      std::max({ChangePanel->geometry().right() + 1 + WindowMargin, Panel1->geometry().right() + 1 + WindowMargin,
                ChartLeft + ChartWidth + WindowMargin, RatePanelLeft + rateRoom + RatePanelRight});
  const int height = ChartTop + ChartHeight + ChartMargin + RatePanel->height() + RatePanelBottom;
  ClientArea->setMinimumSize(width, height);
  setMinimumSize(WindowSizeFor(ClientArea->minimumSize()));
}

// A line edit scrolls a text wider than itself, so that its first digits
// (or, with the cursor at the start, its last) are out of sight: a run count
// read wrongly. The field is as wide as its whole text, never narrower than laid out.
void TMainForm::FitRunsField() {
  // As QLineEdit sizes itself: its text, the two-pixel margins each side and
  // the cursor, within the style's frame.
  constexpr int TextMargin = 2;
  constexpr int Cursor = 1;
  QStyleOptionFrame frame;
  frame.initFrom(RepEdit);
  frame.lineWidth = RepEdit->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, RepEdit) : 0;
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  const QMargins margins = RepEdit->textMargins() + RepEdit->contentsMargins();
  const int text = RepEdit->fontMetrics().horizontalAdvance(RepEdit->text()) + 2 * TextMargin + Cursor +
                   margins.left() + margins.right();
  const QSize needed =
      RepEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(text, RepEdit->height()), RepEdit);
  RepEdit->resize(std::max(FRunsFieldWidth, needed.width()), RepEdit->height());
  PlaceResultLabels();
}

void TMainForm::DescribeChart() {
  const TRunTally& tally = FCalculator.Tally();
  FChartArea->setAccessibleDescription(tally.RunCount == 0
                                           ? QStringLiteral("計算した経過はありません")
                                           : QStringLiteral("%1 回の計算の経過。100年後までに絶滅したのは %2 回")
                                                 .arg(tally.RunCount)
                                                 .arg(tally.ExtinctCounts[Periods]));
}

// The calculator has drawn the empty chart on the raster.
void TMainForm::FormCreate() {
  FAbundEdits = {AbundEdit1, AbundEdit2, AbundEdit3, AbundEdit4};
  FChangeEdits = {ChangeEdit1, ChangeEdit2, ChangeEdit3, ChangeEdit4, ChangeEdit5, ChangeEdit6};
  ClientArea->update();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (FRunProgress == nullptr) {
    QWidget::closeEvent(event);
    return;
  }
  // The Calculate under way stops after its current run, shows what it made,
  // and then closes the window.
  FRunProgress->Cancel();
  FCloseAfterRuns = true;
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
    {
      TFieldTexts fields = FieldTexts();
      // The fields show what they were read as, also when the Calculate fails.
      const auto showFields = qScopeGuard([&] { ShowFieldTexts(fields); });
      FCalculator.BeginCalculate(fields);
    }
    RunSimulations();
    FCalculator.FinishCalculate();
    ShowRates();
    ClientArea->update();
  } catch (...) {
    ShowCurrentException(this);
  }
  if (FCloseAfterRuns) {
    FCloseAfterRuns = false;
    close();
  }
}

void TMainForm::ResetBtnClick() {
  try {
    FCalculator.Reset();
    SetCaption(IniPlantsLbl, FCalculator.IniPlantsText());
    ShowRates();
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

void TMainForm::SaveReportClick() {
  try {
    const QString path = FAskReportPath ? FAskReportPath()
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("評価レポートを保存"),
                                                                       QStringLiteral("vanterra-report.html"),
                                                                       QStringLiteral("HTML (*.html)"));
    if (!path.isEmpty()) SaveReport(path);
  } catch (...) {
    ShowCurrentException(this);
  }
}

void TMainForm::SaveReport(const QString& path) const {
  const TRunTally& tally = FCalculator.Tally();
  TTaxon survey;
  survey.Name = "ウィンドウの調査 / the window's survey";
  survey.Abundance = FCalculator.Abundance();
  survey.Changes = FCalculator.Changes();
  survey.Runs = tally.RunCount;
  if (tally.RunCount == 0 || survey.MeshCount() == 0)
    throw std::runtime_error("評価レポートは計算のあとで保存できます");
  const TReportedTaxon reported = AssessForReport(survey, tally, DefaultDraws, TAttitude::Best);
  const TReportContext context{"Vanterra", VANTERRA_VERSION, "", "", "", ReportDate(), false};
  const std::string page = TaxonReportPage(survey, reported.Assessment, &reported.Sensitivity, context);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size()) || !file.commit())
    throw std::runtime_error("評価レポートを保存できません: " + path.toStdString() + ": " +
                             file.errorString().toStdString());
}

TFieldTexts TMainForm::FieldTexts() const {
  TFieldTexts fields;
  for (std::size_t i = 0; i < FAbundEdits.size(); ++i) fields.Abundance[i] = FAbundEdits[i]->text().toStdString();
  for (std::size_t i = 0; i < FChangeEdits.size(); ++i) fields.Changes[i] = FChangeEdits[i]->text().toStdString();
  fields.Repetitions = RepEdit->text().toStdString();
  return fields;
}

void TMainForm::ShowFieldTexts(const TFieldTexts& fields) {
  // Only a field the reading rewrote changes, so the others keep their cursor and undo.
  const auto show = [](QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (edit->text() != shown) edit->setText(shown);
  };
  for (std::size_t i = 0; i < FAbundEdits.size(); ++i) show(FAbundEdits[i], fields.Abundance[i]);
  for (std::size_t i = 0; i < FChangeEdits.size(); ++i) show(FChangeEdits[i], fields.Changes[i]);
  show(RepEdit, fields.Repetitions);
}

void TMainForm::SetCaption(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  label->adjustSize();
}

void TMainForm::RunSimulations() {
  SetCaption(IniPlantsLbl, FCalculator.IniPlantsText());
  PlaceResultLabels();
  const std::int32_t runs = FCalculator.RunsLeft();
  if (runs == 0) return;
  TRunProgress progress(this, runs, FProgressDelay);
  FRunProgress = &progress;
  const auto forget = qScopeGuard([this] { FRunProgress = nullptr; });
  // A cancelled Calculate stops after a run that is tallied and drawn.
  std::int32_t made = 0;
  FCalculator.ContinueCalculate(
      runs, [&](const TTrajectory&) { return progress.Continue(++made, FCalculator.Tally().MeshSteps); });
}

void TMainForm::ShowRates() {
  for (std::size_t i = 0; i < FRateLabels.size(); ++i)
    SetCaption(FRateLabels[i], FCalculator.RateText(static_cast<int>(i)));
  // Nothing repaints during a batch, so the run count is written here, once
  // it is final; writing a label costs more than a run.
  SetCaption(CumRunLbl, FCalculator.RunCountText());
  PlaceResultLabels();
  DescribeChart();
}
