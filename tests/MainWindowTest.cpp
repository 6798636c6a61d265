#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/VanterraMain.h"
#include "app/WindowFields.h"
#include "calc/Calculator.h"
#include "chart/uGraph.h"
#include "model/uSimulation.h"
#include "platform/Bitmap.h"

namespace {

// What a message box showed, as the user saw it.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon;
  QString DefaultButton;
  int TextPixels;  // the font size of the message
};

// Answers every message box that opens while an action runs, recording it.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(QMessageBox::StandardButton answer) : FAnswer(answer) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenBoxes(); });
    FTimer.start();
  }
  std::vector<TBoxSeen> Seen;

 private:
  void AnswerOpenBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible()) continue;
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      Seen.push_back({box->windowTitle(), box->text(), box->icon(),
                      box->defaultButton() ? box->defaultButton()->text() : QString(),
                      label ? QFontInfo(label->font()).pixelSize() : 0});
      box->button(FAnswer) ? box->button(FAnswer)->click() : box->reject();
    }
  }
  QMessageBox::StandardButton FAnswer;
  QTimer FTimer;
};

class MainWindow : public ::testing::Test {
 protected:
  std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();

  void SetUp() override {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Replaces a field's text by typing, as a user would.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
      if (c.unicode() < 0x80)
        QTest::keyClick(edit, c.toLatin1());
      else  // as an input method delivers it
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  void Enter(const std::array<QString, 4>& abundance, const std::array<QString, 6>& changes, const QString& runs) {
    for (std::size_t i = 0; i < abundance.size(); ++i) Type(form->AbundanceEdits()[i], abundance[i]);
    for (std::size_t i = 0; i < changes.size(); ++i) Type(form->ChangeEdits()[i], changes[i]);
    Type(form->RepEdit, runs);
  }

  // Clicks and answers any box with `answer`; returns the boxes shown.
  std::vector<TBoxSeen> Click(QPushButton* button, QMessageBox::StandardButton answer = QMessageBox::Ok) {
    TBoxAnswerer answerer(answer);
    QTest::mouseClick(button, Qt::LeftButton);
    return answerer.Seen;
  }

  std::vector<std::string> Rates() const { return RateTexts(*form); }

  std::vector<QString> EditTexts() const {
    std::vector<QString> texts;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) texts.push_back(e->text());
    return texts;
  }

  // Runs that always die out (one mesh of 3162 plants, all change fields empty)
  // and runs that, from this random sequence, never do (that mesh kept in all
  // but one of 2^31 periods).
  void Dying(int runs) { Enter({"", "", "", "1"}, {"", "", "", "", "", ""}, QString::number(runs)); }
  void Surviving(int runs) { Enter({"", "", "", "1"}, {"", "", "", "", "", "2147483647"}, QString::number(runs)); }
};

// An empty chart as the window's raster shows it, for a vertical maximum.
QImage EmptyChart(std::int32_t yMax) {
  TBitmap bitmap;
  bitmap.SetSize(ChartWidth, ChartHeight);
  TGraph graph;
  graph.SetSize(ChartWidth, ChartHeight);
  if (yMax != 100) graph.SetYMax(yMax);
  graph.DrawAxes(bitmap.Canvas());
  return bitmap.Image();
}

int CountPixels(const QImage& image, TColor color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(color.Red, color.Green, color.Blue)) ++n;
  return n;
}

const std::vector<std::string> AllZero(Periods + 1, "0.0");

TEST_F(MainWindow, StartsWithEmptyFieldsZeroLabelsAndTheEmptyChart) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("絶滅リスク評価"));
  EXPECT_EQ(form->size(), QSize(872, 653));
  for (const QString& text : EditTexts()) EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(form->CumRunLbl->text(), "0");
  EXPECT_EQ(form->IniPlantsLbl->text(), "0");
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(form->ChartBitmap().Image(), EmptyChart(100));
}

TEST_F(MainWindow, PaintsTheChartRasterAt10And180) {
  const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(window.copy(TMainForm::ChartLeft, TMainForm::ChartTop, ChartWidth, ChartHeight),
            form->ChartBitmap().Image());
}

TEST_F(MainWindow, ResultLabelsAreBlueAndBoldOthersUseTheWindowFont) {
  for (QLabel* l : {form->CumRunLbl, form->IniPlantsLbl, form->ExtinctLbl000, form->ExtinctLbl100}) {
    EXPECT_TRUE(l->font().bold());
    EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(l->font().pixelSize(), 19);
  }
  EXPECT_FALSE(form->Label1->font().bold());
  EXPECT_EQ(form->Label1->font().pixelSize(), 19);
  EXPECT_EQ(form->YrLbl100->text(), QStringLiteral("100年"));
}

TEST_F(MainWindow, TabMovesThroughTheFieldsAndButtonsInOrder) {
  const std::vector<QWidget*> order{form->AbundEdit1,  form->AbundEdit2,  form->AbundEdit3,  form->AbundEdit4,
                                    form->ChangeEdit1, form->ChangeEdit2, form->ChangeEdit3, form->ChangeEdit4,
                                    form->ChangeEdit5, form->ChangeEdit6, form->RepEdit,     form->CalcBtn,
                                    form->ResetBtn,    form->EndBtn};
  form->AbundEdit1->setFocus();
  for (std::size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
  }
}

TEST_F(MainWindow, CalculateWithEveryFieldEmptyShowsTheDivisionByZero) {
  const auto boxes = Click(form->CalcBtn);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "Vanterra");
  EXPECT_EQ(boxes[0].Text, QStringLiteral("0 による浮動小数点数除算."));
  EXPECT_EQ(boxes[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].TextPixels, 19) << "in the window's font";
  for (const QString& text : EditTexts()) EXPECT_EQ(text, "0");
  EXPECT_EQ(form->CumRunLbl->text(), "0");
  EXPECT_EQ(form->IniPlantsLbl->text(), "0");
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(form->ChartBitmap().Image(), EmptyChart(100));
  EXPECT_TRUE(form->isVisible()) << "the window carries on";
}

TEST_F(MainWindow, OneLargeMeshWithEmptyChangeFieldsDiesOutByYear20) {
  Dying(10);
  EXPECT_TRUE(Click(form->CalcBtn).empty());
  EXPECT_EQ(form->IniPlantsLbl->text(), "3162");
  EXPECT_EQ(form->CumRunLbl->text(), "10");
  std::vector<std::string> expected{"0.0", "0.0"};
  expected.resize(11, "100.0");
  EXPECT_EQ(Rates(), expected);
  const QImage& chart = form->ChartBitmap().Image();
  EXPECT_EQ(CountPixels(chart, TGraph::Surviving), 0);
  // 3162 -> 3 -> 0: down to row 299 at year 10, then along the bottom row.
  EXPECT_EQ(chart.pixel(80, 40), qRgb(255, 68, 68));
  EXPECT_EQ(chart.pixel(300, 300), qRgb(255, 68, 68));
  EXPECT_EQ(chart.pixel(700, 300), qRgb(0, 0, 0)) << "the last end point keeps the grid";
  for (QLineEdit* e : {form->ChangeEdit1, form->ChangeEdit6, form->AbundEdit1}) EXPECT_EQ(e->text(), "0");
}

TEST_F(MainWindow, RunsAccumulateOverCalculates) {
  Surviving(5);
  Click(form->CalcBtn);
  Click(form->CalcBtn);
  EXPECT_EQ(form->CumRunLbl->text(), "10");
  EXPECT_GT(CountPixels(form->ChartBitmap().Image(), TGraph::Surviving), 600);
}

// The calculator reads the fields (CalculatorTest); the window hands it their
// texts as typed and shows what it made of them.
TEST_F(MainWindow, FieldsShowWhatTheyCountedAsAndTheResultsFollow) {
  Enter({"2", "abc", " 1", "-4"}, {"-5", "1", "3", "4", "6", "10"}, "5");
  form->AbundEdit3->setCursorPosition(1);
  EXPECT_TRUE(Click(form->CalcBtn).empty());
  std::vector<QString> shown;
  for (QLineEdit* edit : form->AbundanceEdits()) shown.push_back(edit->text());
  for (QLineEdit* edit : form->ChangeEdits()) shown.push_back(edit->text());
  shown.push_back(form->RepEdit->text());
  EXPECT_EQ(shown, (std::vector<QString>{"2", "0", " 1", "0", "0", "1", "3", "4", "6", "10", "5"}));
  EXPECT_EQ(form->AbundEdit3->cursorPosition(), 1) << "a field read as it is keeps its text and cursor";
  EXPECT_EQ(form->IniPlantsLbl->text(), "322");
  EXPECT_EQ(form->CumRunLbl->text(), "5");
}

// The form lays out a year heading and a rate label for every period index.
TEST_F(MainWindow, YearHeadingsAndRateLabelsMatchThePeriods) {
  const QRegularExpression years(QStringLiteral("^YrLbl"));
  const QRegularExpression rates(QStringLiteral("^ExtinctLbl"));
  EXPECT_EQ(form->findChildren<QLabel*>(years).size(), Periods + 1);
  EXPECT_EQ(form->findChildren<QLabel*>(rates).size(), Periods + 1);
  for (int i = 0; i <= Periods; ++i) {
    const int year = i * YearsPerPeriod;
    const QString suffix = QStringLiteral("%1").arg(year, 3, 10, QLatin1Char('0'));
    const auto* heading = form->findChild<QLabel*>(QStringLiteral("YrLbl") + suffix);
    ASSERT_NE(heading, nullptr) << "year " << year;
    EXPECT_EQ(heading->text(), QStringLiteral("%1年").arg(year));
    EXPECT_EQ(form->RateLabels()[i], form->findChild<QLabel*>(QStringLiteral("ExtinctLbl") + suffix));
  }
}

TEST_F(MainWindow, TotalsTooLargeAreShownAndNothingRuns) {
  Surviving(2);
  Click(form->CalcBtn);
  const QImage before = form->ChartBitmap().Image();
  Enter({"", "", "", "700000"}, {"", "", "", "", "", ""}, "5");
  auto boxes = Click(form->CalcBtn);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, QStringLiteral("個体数の合計が大きすぎます."));
  Enter({"$7FFFFFFF", "1", "", ""}, {"", "", "", "", "", ""}, "5");
  boxes = Click(form->CalcBtn);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, QStringLiteral("メッシュ数の合計が大きすぎます."));
  EXPECT_EQ(form->CumRunLbl->text(), "2");
  EXPECT_EQ(form->IniPlantsLbl->text(), "3162");
  EXPECT_EQ(form->ChartBitmap().Image(), before);
}

TEST_F(MainWindow, ResetClearsTalliesAndChartAndTheRandomSequenceRunsOn) {
  const std::array<QString, 4> abundance{"100", "50", "30", "20"};
  const std::array<QString, 6> changes{"6", "10", "20", "30", "50", "100"};
  Enter(abundance, changes, "3");
  Click(form->CalcBtn);
  Click(form->ResetBtn);
  EXPECT_EQ(form->CumRunLbl->text(), "0");
  EXPECT_EQ(form->IniPlantsLbl->text(), "0");
  EXPECT_EQ(Rates(), AllZero);
  EXPECT_EQ(form->ChartBitmap().Image(), EmptyChart(74570));

  Click(form->CalcBtn);
  // What the window's calculator draws after the same steps (CalculatorTest
  // holds it to the model's runs 4 to 6).
  TBitmap expected;
  TCalculator calculator(expected);
  for (int calculate = 0; calculate < 2; ++calculate) {
    if (calculate == 1) calculator.Reset();
    TFieldTexts fields{{"100", "50", "30", "20"}, {"6", "10", "20", "30", "50", "100"}, "3"};
    calculator.BeginCalculate(fields);
    calculator.ContinueCalculate(calculator.RunsLeft());
  }
  EXPECT_EQ(form->ChartBitmap().Image(), expected.Image());
  EXPECT_EQ(form->CumRunLbl->text(), "3");
}

TEST_F(MainWindow, ResetAfterAFailedCalculateKeepsTheLastGoodGrid) {
  Enter({"2", "0", "1", "0"}, {"", "", "", "", "", ""}, "1");
  Click(form->CalcBtn);
  Enter({"", "", "", ""}, {"", "", "", "", "", ""}, "1");
  ASSERT_EQ(Click(form->CalcBtn).size(), 1u);
  Click(form->ResetBtn);
  EXPECT_EQ(form->ChartBitmap().Image(), EmptyChart(322));
}

TEST_F(MainWindow, EndAsksAndClosesOnlyOnYes) {
  Surviving(1);
  Click(form->CalcBtn);
  auto boxes = Click(form->EndBtn, QMessageBox::No);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "Vanterra");
  EXPECT_EQ(boxes[0].Text, QStringLiteral("終了しますか？"));
  EXPECT_EQ(boxes[0].Icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes[0].DefaultButton, QStringLiteral("はい(&Y)")) << "Yes is the default, in Japanese";
  EXPECT_EQ(boxes[0].TextPixels, 19) << "in the window's font";
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CumRunLbl->text(), "1");

  boxes = Click(form->EndBtn, QMessageBox::Yes);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, RatePanelKeepsItsDistancesToTheEdgesOnResize) {
  EXPECT_EQ(form->RatePanel->geometry(), QRect(8, 566, 825, 73));
  form->resize(1000, 700);
  EXPECT_EQ(form->RatePanel->geometry(), QRect(8, 613, 953, 73));
  EXPECT_EQ(form->ControlPanel->geometry(), QRect(4, 108, 409, 57)) << "nothing else moves";
}

TEST_F(MainWindow, TenThousandRunsOnTheReferenceInputs) {
  Enter({"100", "50", "30", "20"}, {"6", "10", "20", "30", "50", "100"}, "10000");
  EXPECT_TRUE(Click(form->CalcBtn).empty());
  EXPECT_EQ(form->CumRunLbl->text(), "10000");
  EXPECT_EQ(form->IniPlantsLbl->text(), "74570");
  // Two hundred meshes all die out within a century with a probability of
  // about 3e-5: none of the first 10,000 runs after a fresh start does.
  EXPECT_EQ(Rates(), AllZero);
}

// Runs `action` once on the progress dialog of a Calculate, as soon as it
// stands and `ready` holds; a Calculate that never shows one leaves it undone.
class TWhenBusy {
 public:
  TWhenBusy(
      std::function<void(QProgressDialog*)> action, std::function<bool()> ready = [] { return true; })
      : FAction(std::move(action)), FReady(std::move(ready)) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(w);
        if (dialog == nullptr || !dialog->isVisible() || Done || !FReady()) continue;
        Done = true;
        FAction(dialog);
      }
    });
    FTimer.start();
  }
  bool Done = false;

 private:
  std::function<void(QProgressDialog*)> FAction;
  std::function<bool()> FReady;
  QTimer FTimer;
};

// Reference runs enough to keep the window busy for half a minute.
constexpr int LongBatch = 3000000;

// What a fresh window shows after `runs` runs of a survey.
struct TFresh {
  QImage Chart;
  std::vector<std::string> Rates;
};
TFresh FreshRuns(int runs, const std::array<std::int32_t, 4>& abundance, const std::array<std::int64_t, 6>& weighed) {
  TTransition transition;
  transition.SetRanges(ChangeBounds);
  transition.SetCounts(weighed);
  TPopulation population;
  population.Setup(ClassPlants, abundance);
  TRunTally tally;
  TBitmap bitmap;
  bitmap.SetSize(ChartWidth, ChartHeight);
  TGraph graph;
  graph.SetSize(ChartWidth, ChartHeight);
  graph.DrawAxes(bitmap.Canvas());  // the window's empty chart, from its start
  graph.SetYMax(population.TotalPlants());
  SimulateRuns(population, transition, abundance, runs, tally,
               [&](const TTrajectory& t) { graph.DrawSeries(bitmap.Canvas(), t); });
  TFresh fresh{bitmap.Image(), {}};
  for (int i = 0; i <= Periods; ++i) fresh.Rates.push_back(tally.RateText(i));
  return fresh;
}

class BusyWindow : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    form->SetProgressDelay(std::chrono::milliseconds(0));
    Enter({"100", "50", "30", "20"}, {"6", "10", "20", "30", "50", "100"}, QString::number(LongBatch));
  }
  int RunsShown() const { return form->CumRunLbl->text().toInt(); }
};

TEST_F(BusyWindow, CancelStopsTheBatchAndShowsTheRunsMadeAsAFreshModelWould) {
  QString title, label, cancel;
  int pixels = 0;
  TWhenBusy whenBusy([&](QProgressDialog* dialog) {
    title = dialog->windowTitle();
    label = dialog->labelText();
    const auto* button = dialog->findChild<QPushButton*>();
    cancel = button ? button->text() : QString();
    pixels = QFontInfo(dialog->font()).pixelSize();
    QTest::mouseClick(const_cast<QPushButton*>(button), Qt::LeftButton);
  });
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  ASSERT_TRUE(whenBusy.Done) << "a long Calculate shows its progress";
  EXPECT_EQ(title, "Vanterra");
  EXPECT_EQ(label, QStringLiteral("計算しています…"));
  EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
  EXPECT_EQ(pixels, 19);
  const int runs = RunsShown();
  ASSERT_GT(runs, 0);
  ASSERT_LT(runs, LongBatch);
  const TFresh fresh = FreshRuns(runs, {100, 50, 30, 20}, {7, 10, 20, 30, 50, 100});
  EXPECT_EQ(form->ChartBitmap().Image(), fresh.Chart);
  EXPECT_EQ(Rates(), fresh.Rates);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible()) << "the dialog goes with the batch";
}

TEST_F(BusyWindow, InputQueuedDuringTheBatchIsThrownAwayNotDeliveredAfterIt) {
  form->AbundEdit1->setFocus();
  form->AbundEdit1->setCursorPosition(2);
  // Another thread stands for the user: it queues a key for the focused
  // field and a click on Reset while the window is busy.
  std::atomic<bool> posted = false;
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCoreApplication::postEvent(form->AbundEdit1, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::postEvent(form->AbundEdit1, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
    const QPointF centre = QRectF(form->ResetBtn->rect()).center();
    QCoreApplication::postEvent(form->ResetBtn, new QMouseEvent(QEvent::MouseButtonPress, centre, centre,
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(form->ResetBtn, new QMouseEvent(QEvent::MouseButtonRelease, centre, centre,
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    posted = true;
  });
  TWhenBusy whenBusy([](QProgressDialog* dialog) { dialog->cancel(); }, [&] { return posted.load(); });
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  user.join();
  QTest::qWait(50);  // whatever is still queued arrives now
  EXPECT_EQ(form->AbundEdit1->text(), "100");
  EXPECT_GT(RunsShown(), 0) << "Reset was not pressed";
  EXPECT_LT(RunsShown(), LongBatch);
}

TEST_F(BusyWindow, ClosingTheWindowDuringTheBatchCancelsItAndCloses) {
  TWhenBusy whenBusy([this](QProgressDialog*) { form->close(); });
  QTest::mouseClick(form->CalcBtn, Qt::LeftButton);
  EXPECT_TRUE(whenBusy.Done);
  EXPECT_FALSE(form->isVisible());
  EXPECT_LT(RunsShown(), LongBatch);
  EXPECT_GT(RunsShown(), 0);
}

TEST_F(MainWindow, ReturnAndEnterPressTheFocusedButton) {
  Dying(10);
  form->CalcBtn->setFocus();
  QTest::keyClick(form->CalcBtn, Qt::Key_Return);
  EXPECT_EQ(form->CumRunLbl->text(), "10");
  form->ResetBtn->setFocus();
  QTest::keyClick(form->ResetBtn, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(form->CumRunLbl->text(), "0");
  form->EndBtn->setFocus();
  TBoxAnswerer answerer(QMessageBox::No);
  QTest::keyClick(form->EndBtn, Qt::Key_Return);
  EXPECT_EQ(answerer.Seen.size(), 1u);
}

// Return or Enter in any of the eleven fields calculates what the fields hold.
TEST_F(MainWindow, ReturnOrEnterInAFieldCalculates) {
  std::vector<QLineEdit*> fields(form->AbundanceEdits().begin(), form->AbundanceEdits().end());
  fields.insert(fields.end(), form->ChangeEdits().begin(), form->ChangeEdits().end());
  fields.push_back(form->RepEdit);
  Dying(10);
  int calculates = 0;
  const std::array<std::pair<Qt::Key, Qt::KeyboardModifier>, 2> keys{
      {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}};
  for (QLineEdit* field : fields) {
    for (const auto& [key, modifiers] : keys) {
      SCOPED_TRACE(field->objectName().toStdString());
      field->setFocus();
      QTest::keyClick(field, key, modifiers);
      calculates += 1;
      EXPECT_EQ(form->CumRunLbl->text(), QString::number(10 * calculates));
    }
  }
}

// No two labels of a panel overlap and each lies inside its panel's frame;
// the panels stay inside the client area, clear of each other and of the chart.
void ExpectNothingOverlaps(const TMainForm& form) {
  const QRect chart(TMainForm::ChartLeft, TMainForm::ChartTop, ChartWidth, ChartHeight);
  const auto panels = form.ClientArea->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
  for (const QFrame* panel : panels) {
    EXPECT_TRUE(form.ClientArea->rect().contains(panel->geometry())) << panel->objectName().toStdString();
    EXPECT_FALSE(panel->geometry().intersects(chart)) << panel->objectName().toStdString();
    for (const QFrame* other : panels)
      if (other != panel) {
        EXPECT_FALSE(panel->geometry().intersects(other->geometry()));
      }
    const auto labels = panel->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
      if (!label->isVisible()) continue;
      EXPECT_TRUE(panel->contentsRect().contains(label->geometry()))
          << label->objectName().toStdString() << " outside " << panel->objectName().toStdString();
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString() << " clipped";
      for (const QLabel* other : labels)
        if (other != label && other->isVisible()) {
          EXPECT_FALSE(label->geometry().intersects(other->geometry()))
              << label->objectName().toStdString() << " runs into " << other->objectName().toStdString();
        }
    }
  }
}

TEST_F(MainWindow, LayoutKeepsEveryPlaceWhileTheTextsFit) {
  ExpectNothingOverlaps(*form);
  EXPECT_EQ(form->Panel1->geometry(), QRect(416, 108, 397, 57));
  EXPECT_EQ(form->CumRunLbl->pos(), QPoint(144, 18));
  EXPECT_EQ(form->IniPlantsLbl->pos(), QPoint(316, 18));
  EXPECT_EQ(form->Label14->pos(), QPoint(202, 18));
  for (QLabel* l : {form->YrLbl000, form->ExtinctLbl000}) EXPECT_EQ(l->x(), 120);
  for (QLabel* l : {form->YrLbl100, form->ExtinctLbl100}) EXPECT_EQ(l->x(), 720);
  Dying(10);
  Click(form->CalcBtn);
  ExpectNothingOverlaps(*form);
  EXPECT_EQ(form->ExtinctLbl100->x(), 720) << "100.0 fits its column";
}

TEST_F(MainWindow, ALargeInitialTotalWidensItsPanel) {
  Enter({"", "", "", "600000"}, {"", "", "", "", "", ""}, "0");
  Click(form->CalcBtn);
  EXPECT_EQ(form->IniPlantsLbl->text(), "1897200000");
  ExpectNothingOverlaps(*form);
  EXPECT_GT(form->Panel1->width(), 397);
  EXPECT_EQ(form->IniPlantsLbl->pos(), QPoint(316, 18));
}

TEST_F(MainWindow, AMillionRunsMoveTheCaptionsAfterTheRunCount) {
  // A million runs of one mesh of three plants, which dies out at once.
  Enter({"1", "", "", ""}, {"", "", "", "", "", ""}, "1000000");
  Click(form->CalcBtn);
  ASSERT_EQ(form->CumRunLbl->text(), "1000000");
  ExpectNothingOverlaps(*form);
  EXPECT_EQ(form->CumRunLbl->pos(), QPoint(144, 18));
  EXPECT_GT(form->Label14->x(), 202);
  EXPECT_EQ(form->Label14->y(), 18);
}

TEST_F(MainWindow, TheRunsFieldShowsItsWholeTextAndMovesTheControlsAfterIt) {
  // The distance from the text's first character to its end, as the field
  // draws it: the whole text's width where none of it is scrolled away.
  const auto shownWidth = [](QLineEdit* edit) {
    edit->end(false);
    edit->grab();
    const auto cursor = [edit] { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
    const int end = cursor();
    edit->home(false);
    edit->grab();
    return end - cursor();
  };
  for (const QString& runs : {QStringLiteral("10000"), QStringLiteral("10000000"), QStringLiteral("2147483647")}) {
    SCOPED_TRACE(runs.toStdString());
    Type(form->RepEdit, runs);
    EXPECT_EQ(shownWidth(form->RepEdit), form->RepEdit->fontMetrics().horizontalAdvance(runs));
    ExpectNothingOverlaps(*form);
    EXPECT_GE(form->CalcBtn->x(), form->RepEdit->geometry().right() + 1);
    EXPECT_GE(form->Panel1->x(), form->ControlPanel->geometry().right() + 1);
    EXPECT_GE(form->ControlPanel->contentsRect().right(), form->EndBtn->geometry().right());
  }
  Type(form->RepEdit, QStringLiteral("10"));
  EXPECT_EQ(form->RepEdit->geometry(), QRect(90, 14, 57, 27)) << "back at its laid-out place and size";
  EXPECT_EQ(form->CalcBtn->pos(), QPoint(176, 16));
  EXPECT_EQ(form->Panel1->geometry(), QRect(416, 108, 397, 57));
}

TEST_F(MainWindow, LargerTextsMoveTheRateColumnsAndWidenTheWindow) {
  // As a larger interface font would set them out at start.
  for (QLabel* l : form->RatePanel->findChildren<QLabel*>()) {
    QFont f = l->font();
    f.setPixelSize(24);
    l->setFont(f);
    l->adjustSize();
  }
  Enter({"1", "", "", ""}, {"", "", "", "", "", ""}, "3");
  Click(form->CalcBtn);
  ASSERT_EQ(form->ExtinctLbl100->text(), "100.0");
  ExpectNothingOverlaps(*form);
  EXPECT_GT(form->ExtinctLbl100->x(), 720);
  EXPECT_GE(form->width(), form->minimumWidth());
}

// Whether the window's screen has room for the whole client area, as it has
// for the window at its laid-out size.
bool ScreenHasRoom(const TMainForm& form) {
  const QSize room = form.screen()->availableGeometry().size() - TMainForm::FrameAllowance;
  return room.width() >= 872 && room.height() >= 653;
}

TEST_F(MainWindow, ASmallWindowKeepsEveryPanelAndTheWholeChartInView) {
  form->resize(600, 400);
  EXPECT_GE(form->ClientArea->width(), TMainForm::ChartLeft + ChartWidth);
  EXPECT_GE(form->ClientArea->height(), form->RatePanel->height() + TMainForm::ChartTop + ChartHeight);
  if (ScreenHasRoom(*form)) {
    EXPECT_EQ(form->ClientArea->size(), form->size()) << "nothing to scroll";
    EXPECT_GE(form->width(), TMainForm::ChartLeft + ChartWidth);
    EXPECT_GE(form->height(), form->RatePanel->height() + TMainForm::ChartTop + ChartHeight);
  }
  ExpectNothingOverlaps(*form);
  // The rate panel is painted over whatever lies under it.
  EXPECT_TRUE(form->RatePanel->autoFillBackground());
  const QImage window = form->grab().toImage();
  const QRect panel = form->RatePanel->geometry();
  const QColor face = form->palette().color(QPalette::Window);
  EXPECT_EQ(window.pixelColor(panel.left() + 5, panel.top() + 5), face);
}

TEST_F(MainWindow, TheWindowFitsItsScreenAndScrollsToWhatItCannotShow) {
  const QRect room = form->screen()->availableGeometry();
  EXPECT_TRUE(room.contains(form->frameGeometry()))
      << "window at " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " of "
      << form->frameGeometry().width() << " x " << form->frameGeometry().height();
  EXPECT_LE(form->minimumWidth(), room.width());
  EXPECT_LE(form->minimumHeight(), room.height());
  if (ScreenHasRoom(*form)) {
    EXPECT_EQ(form->ClientArea->size(), QSize(872, 653)) << "the laid-out size";
    EXPECT_EQ(form->size(), form->ClientArea->size());
  }
  // The inputs at the top are in view at the start; the rates at the bottom
  // come into view by scrolling.
  const auto inView = [this](const QWidget* w) {
    return form->rect().contains(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()));
  };
  EXPECT_TRUE(inView(form->AbundancePanel));
  EXPECT_TRUE(inView(form->ControlPanel));
  form->ClientScroll->ensureWidgetVisible(form->RatePanel, 0, 0);
  EXPECT_TRUE(inView(form->RatePanel));
  ExpectNothingOverlaps(*form);
}

TEST_F(MainWindow, ResultLabelsDrawBold) {
  // The ink of "1000000" in the result font against the same font not bold.
  const auto ink = [](QLabel* label) {
    const QImage image = label->grab().toImage();
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) sum += 255 - image.pixelColor(x, y).red();
    return sum;
  };
  form->CumRunLbl->setText(QStringLiteral("1000000"));
  form->CumRunLbl->adjustSize();
  QLabel plain(form->Panel1);
  QFont font = form->CumRunLbl->font();
  font.setBold(false);
  plain.setFont(font);
  plain.setText(QStringLiteral("1000000"));
  plain.adjustSize();
  EXPECT_GT(ink(form->CumRunLbl), ink(&plain) * 11 / 10) << "at a device pixel ratio of " << form->devicePixelRatioF();
}

TEST_F(MainWindow, EveryFieldButtonAndResultHasANameForScreenReaders) {
  const std::vector<std::pair<QWidget*, QString>> names{{form->AbundEdit1, "現存株数 ～10"},
                                                        {form->AbundEdit4, "現存株数 1000～"},
                                                        {form->ChangeEdit1, "最近の変化 絶滅"},
                                                        {form->ChangeEdit6, "最近の変化 維持"},
                                                        {form->RepEdit, "計算回数"},
                                                        {form->CumRunLbl, "延べ計算回数"},
                                                        {form->IniPlantsLbl, "初期個体数"},
                                                        {form->ExtinctLbl010, "10年の絶滅率"},
                                                        {form->ExtinctLbl100, "100年の絶滅率"},
                                                        {form->ChartArea(), "計算結果のグラフ"}};
  for (const auto& [widget, name] : names) EXPECT_EQ(widget->accessibleName(), name);
  EXPECT_EQ(form->ChartArea()->accessibleDescription(), QStringLiteral("計算した経過はありません"));
  Dying(10);
  Click(form->CalcBtn);
  EXPECT_EQ(form->ChartArea()->accessibleDescription(),
            QStringLiteral("10 回の計算の経過。100年後までに絶滅したのは 10 回"));
}

}  // namespace
